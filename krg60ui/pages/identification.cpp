// The identification page frmInfo: who the device is; its tag is the one field written (code 1).
#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/hex_text.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

constexpr int kTagBox = 53;
constexpr std::size_t kTagLength = 32;
constexpr std::int32_t kKorlenManufacturerId = 0x4E3A;

enum class Decoding { VisibleString, Manufacturer, SerialNumber, GSDSelector, WriteProtection };

// Rows are joined to kLabels by box number, not by position: PHYDeviceID stands last here and
// third there, and both lead to box 51. A row added here needs a label with the same box, because
// BuildIdentification creates the boxes from kLabels alone.
struct Row {
  const char16_t* tag;
  Decoding decoding;
  int box;
};

// The answer's tags in the order they are shown.
constexpr Row kRows[] = {
    {u"PHYTag", Decoding::VisibleString, kTagBox},
    {u"PHYManufacturer", Decoding::Manufacturer, 52},
    {u"TRDOrderingCode", Decoding::VisibleString, 50},
    {u"PHYFirmware", Decoding::VisibleString, 49},
    {u"PHYHardware", Decoding::VisibleString, 48},
    {u"PHYDevSerialNumber", Decoding::VisibleString, 47},
    {u"TRDMainBoardSN", Decoding::SerialNumber, 46},
    {u"PHYGSDIdentNumSelector", Decoding::GSDSelector, 45},
    {u"PHYWriteProtection", Decoding::WriteProtection, 54},
    {u"PHYDeviceID", Decoding::VisibleString, 51},
};

struct Label {
  const char16_t* text;
  int box;
};
constexpr Label kLabels[] = {
    {u"Physical Block Tag", 53}, {u"Manufacturer ID", 52},  {u"Device ID", 51}, {u"Ordering Code", 50},
    {u"Firmware Version", 49},   {u"Hardware Version", 48}, {u"Device SN", 47}, {u"Main Elect. Board SN", 46},
    {u"GSD Ident. Num Sel", 45}, {u"Write Protection", 54},
};

}  // namespace

void BuildIdentification(UserCntrl& control) {
  ui::Panel& frame = control.Frame(u"frmInfo");
  for (const Label& label : kLabels) {
    control.AddCaption(frame, u"lbInfo(" + com::FormatDecimal(label.box) + u")", label.text);
    control.AddTxt(frame, label.box, label.box == kTagBox);
  }
}

// Rows are filled in table order, and the reply throws RenderEnd on a missing tag or, through
// Number, on a value that is no hex number. The rows after that point keep what they showed. The
// tag comes first, so a failure further down leaves its bytes already kept for the next write.
void ShowIdentification(UserCntrl& control, const Reply& reply) {
  for (const Row& row : kRows) {
    ui::Edit& box = control.Txt(row.box);
    switch (row.decoding) {
      case Decoding::VisibleString:
        mFunctions::DisplayVisibleString(reply.Value(row.tag), box);
        break;
      case Decoding::Manufacturer: {
        std::int32_t id = 0;
        mFunctions::HexToWord(reply.Value(row.tag), id);
        box.SetText(id == kKorlenManufacturerId ? u"Korlen" : com::FormatDecimal(id));
        break;
      }
      case Decoding::SerialNumber: {
        std::uint32_t serial = 0;
        const std::u16string value = reply.Value(row.tag);
        mFunctions::HexToLong(value, serial);
        // A number is shown only when the value has at least seven characters and its first eight
        // parse as hex. Otherwise the box is emptied, so that the starting 0 is not taken for a
        // serial number.
        box.SetText(value.size() >= 7 && ParseHexNumber(value.substr(0, 8)) ? com::FormatDecimal(serial)
                                                                            : u"");
        break;
      }
      case Decoding::GSDSelector:
        box.SetText(mEnumeration::GSDSelectorToText(reply.Number(row.tag)));
        break;
      case Decoding::WriteProtection:
        box.SetText(mEnumeration::WriteProtectionToText(reply.Number(row.tag)));
        break;
    }
    // Keep records the text the box shows at this moment, so it has to follow the decoding above:
    // Kept later compares that text with the box to tell an untouched tag from an edited one.
    if (row.box == kTagBox) {
      Keep(control, box, reply.Value(row.tag));
      Loaded(box);
    }
  }
}

WriteRequest EncodeIdentification(UserCntrl& control) {
  ui::Edit& tag = control.Txt(kTagBox);
  constexpr char16_t kLabel[] = u"Physical Block Tag";
  // An untouched tag goes back as the bytes that were read, without passing the length and
  // character checks below. Kept throws instead when those bytes are out of date or being read
  // again.
  if (const auto kept = Kept(control, tag, kLabel)) return Request(1, {*kept});
  // A box no answer filled and the user left empty holds no tag: written, it would wipe the
  // device's tag.
  if (!KeptBytes(control, tag) && com::Trim(tag.Text()).empty())
    throw RefusedValue{kLabel, u"was never read from the device"};
  // The trimmed text is put back into the box so that the length check, the encoding and the text
  // NoteWritten records all work on the same characters.
  tag.SetText(com::Trim(tag.Text()));
  // The tag is 32 bytes; a longer one is refused rather than cut, so that no tag is stored other
  // than the one typed.
  if (tag.Text().size() > kTagLength)
    throw RefusedValue{kLabel, u"is longer than " + com::FormatDecimal(kTagLength) + u" characters"};
  const std::u16string typed = DeviceString(tag.Text(), kLabel);
  NoteWritten(control, tag, kLabel, typed);
  return Request(1, {typed});
}

}  // namespace krg60ui::pages
