// The pages of the control: their fields and lists, the answer renderers, the tab preparers and
// list fillers, and the write encoders. Each page group keeps its tags, controls and request
// layouts as tables in its own file.
#pragma once

#include <optional>
#include <string>

#include "krg60ui/control/request_document.h"

namespace krg60ui {
class UserCntrl;
}

namespace krg60ui::pages {

// Creates the fields of every page inside the frames and tab pages of the control.
void BuildPages(UserCntrl& control);

// Renders an answer; false when no renderer serves the code. Renderers end quietly on any error.
bool Render(UserCntrl& control, long code, const std::u16string& reply);

// Preparers and list fillers the navigation runs before a read.
void PrepareAI(UserCntrl& control, int tab);
void PrepareAO(UserCntrl& control, int tab);
void FillTrdLists(UserCntrl& control, int input);  // 1..10, once per control
void FillMonitLists(UserCntrl& control, int monitor);
void FillLCDSwitchList(UserCntrl& control);
void FillLCDBargraphList(UserCntrl& control);
void FillFactoryChoiceLists(UserCntrl& control);
void FillOffLineLists(UserCntrl& control);
void FillOffLineSensorLists(UserCntrl& control);

struct WriteRequest {
  int code = 0;
  Attributes attributes;
};
// The request of the page and tab shown; nullopt when no encoder serves them. A field that still
// shows what the device answered goes back as the bytes it answered; a changed one is encoded, and
// one that cannot be throws RefusedValue, so that nothing is sent.
std::optional<WriteRequest> EncodeWrite(UserCntrl& control);
// The offline data set of the offline transducer page; throws RefusedValue likewise.
Attributes EncodeOffLine(UserCntrl& control);

// A value the write cannot send: the field as the page labels it, and why.
struct RefusedValue {
  std::u16string field;
  std::u16string reason;
};

}  // namespace krg60ui::pages
