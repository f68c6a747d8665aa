// What every page uses: reading an answer by tag, selecting a list entry as a renderer does,
// filling lists, and the encodings of the write requests.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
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

// The device bytes behind a field. Keep remembers them with the text the field shows now (call it
// after the renderer has set the field); Forget drops them when the field is emptied for another
// block. Kept gives them while the field still shows that text and the user has not changed it, and
// refuses (RefusedValue with
// `label`) a field that still shows what an answer stopped before, or what an earlier answer gave
// while a read still out will fill it; KeptBytes gives them whatever the field shows.
void Keep(UserCntrl& control, const ui::Widget& field, const std::u16string& bytes);
void Forget(UserCntrl& control, const ui::Widget& field);
std::optional<std::u16string> Kept(const UserCntrl& control, const ui::Widget& field,
                                   const std::u16string& label);
std::optional<std::u16string> KeptBytes(const UserCntrl& control, const ui::Widget& field);
// Runs the renderer of answer `code`; the fields an earlier answer of the code filled and this one
// did not (it stopped before them) lose their bytes and read as unread.
void RenderAnswer(UserCntrl& control, long code, const std::function<void()>& render);
// Notes a field the write changed, with the bytes sent, for the check of the read after the write.
void NoteWritten(const UserCntrl& control, const ui::Widget& field, const std::u16string& label,
                 const std::u16string& sent);
// `count` digits of an answer value from `offset`; empty past its end.
std::u16string Digits(const std::u16string& value, std::size_t offset, std::size_t count);

// Encodings of a write. Each gives the kept bytes of a field that still shows the device's value
// ("None" for a value the DTM could not read) and encodes a changed one; `label` names the field
// in a refusal.
// A number box: "None" when the user emptied it; a text that is no number is refused.
std::u16string Number(const UserCntrl& control, const ui::Widget& box, const std::u16string& label);
// A choice list through its codec; a list with nothing chosen is refused.
std::u16string Choice(const UserCntrl& control, const ui::ComboBox& list,
                      std::u16string (*toHex)(const std::u16string&), const std::u16string& label);
// The parts of a record joined; "None" when none carries a value (nothing to write), refused when
// only some do.
std::u16string Record(std::initializer_list<std::u16string> parts, const std::u16string& label);
std::u16string Required(const std::u16string& encoded, const std::u16string& field);
// A text for a visible string of the device, padded to 32 bytes; refused when it holds a character
// the device cannot store, rather than sent as another one.
std::u16string DeviceString(const std::u16string& text, const std::u16string& label);
// The scale record of two number boxes and a unit list, as long as the record the device answered:
// a changed unit keeps the decimal point the device answered (refused while a read still out will
// answer it again), and adds none where its record has none. Before any answer the parameter's
// shape decides: `pointByte` when it carries a decimal point (0 then).
std::u16string ScaleRecord(const UserCntrl& control, const ui::Widget& upper, const ui::Widget& lower,
                           const ui::ComboBox& unit, const std::u16string& label, bool pointByte = true);
// Selects the text of a unit code in a unit list, adding it first when the list lacks it, so that
// the list shows the unit the device has. Ends the renderer (RenderEnd) for a code without a text.
void ShowUnit(ui::ComboBox& list, std::int32_t code);
// Shows a scale record in its three fields, its unit through ShowUnit, and keeps the record's
// bytes. Ends the renderer for a unit code without a text; the boxes are shown by then.
void ShowScaleRecord(UserCntrl& control, const std::u16string& value, ui::Widget& upper, ui::Widget& lower,
                     ui::ComboBox& unit);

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
