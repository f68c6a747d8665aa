// What every page uses: reading an answer by tag, selecting a list entry as a renderer does,
// filling lists, and the encodings of the write requests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"
#include "xml/dom.h"

namespace krg60ui::pages {

// Ends a renderer quietly: a document that does not load, a missing tag, a value that is no hex
// number, a text that is no entry of its list.
struct RenderEnd {};

// An answer document as the renderers read it.
class Reply {
 public:
  explicit Reply(const std::u16string& text);
  // The `value` of the first element whose `tag` names it.
  std::u16string Value(const std::u16string& tag) const;
  // That value as one hex number.
  std::int32_t Number(const std::u16string& tag) const;

 private:
  xml::Document document_;
};

// Selects the entry with exactly this text, raising the list's Click as a pick from code does.
void Select(ui::ComboBox& list, const std::u16string& text);
// The window background again: the field now shows what the device holds.
void Loaded(ui::Widget& field);
void Fill(ui::ComboBox& list, std::initializer_list<const char16_t*> entries);

// Encodings of a write. A value the codec refuses, or a record left incomplete by an empty box or
// an unselected list, throws RefusedValue so that nothing is sent.
std::u16string Number(const ui::Widget& box);  // "None" for an empty box
std::u16string Record(std::initializer_list<std::u16string> parts);
std::u16string Required(const std::u16string& encoded, const std::u16string& field);
// The scaling record of two number boxes and a unit list, decimal point 0.
std::u16string ScaleRecord(const ui::Widget& upper, const ui::Widget& lower, const ui::ComboBox& unit);

// A request with the given values first and "None" after them.
WriteRequest Request(int code, std::initializer_list<std::u16string> values);

// The page groups.
void BuildIdentification(UserCntrl& control);
void BuildAnalogInputs(UserCntrl& control);
void BuildTransducers(UserCntrl& control);
void BuildFactory(UserCntrl& control);
void BuildAnalogOutputs(UserCntrl& control);
void BuildObserve(UserCntrl& control);
void BuildDisplay(UserCntrl& control);
void BuildOffLineTransducers(UserCntrl& control);
void ShowIdentification(UserCntrl& control, const Reply& reply);
void ShowAI(UserCntrl& control, int tab, const Reply& reply);
void ShowTrdConfig(UserCntrl& control, int input, const Reply& reply);
void ShowFactory(UserCntrl& control, const Reply& reply);
void ShowAO(UserCntrl& control, int answer, const Reply& reply);
void ShowTrdView(UserCntrl& control, int view, const Reply& reply);
void ShowOffLineTrd(UserCntrl& control, const Reply& reply);
void ShowDisplay(UserCntrl& control, int tab, const Reply& reply);
WriteRequest EncodeIdentification(UserCntrl& control);
std::optional<WriteRequest> EncodeAI(UserCntrl& control, int block);
std::optional<WriteRequest> EncodeTransducer(UserCntrl& control);
std::optional<WriteRequest> EncodeFactory(UserCntrl& control);
std::optional<WriteRequest> EncodeAO(UserCntrl& control, int output);
std::optional<WriteRequest> EncodeDisplay(UserCntrl& control);

}  // namespace krg60ui::pages
