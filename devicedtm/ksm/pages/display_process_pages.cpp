// Read codes 29 to 40: the four display lines, the display switch and bar graph, and the process
// values and factory settings.
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {
namespace {

// A display line is a run of consecutive display parameters; line 4 has no alphanumeric field.
ReadPageSource DisplayLine(std::int32_t code, std::uint8_t first, bool alphaNumeric) {
  static constexpr const char16_t* kTags[] = {u"LCDFunctionBlock", u"LCDRelIndex", u"LCDElement",
                                              u"LCDMnemonic",      u"LCDDecPoint", u"LCDAlphaNum"};
  ReadPageSource page{code, kBoth, {}};
  const std::size_t count = alphaNumeric ? 6 : 5;
  for (std::size_t k = 0; k < count; ++k)
    page.rows.push_back({kTags[k], LCD, static_cast<std::uint8_t>(first + k)});
  return page;
}

}  // namespace

std::vector<ReadPageSource> DisplayPages() {
  return {
      DisplayLine(29, 24, true),
      DisplayLine(30, 30, true),
      DisplayLine(31, 36, true),
      DisplayLine(32, 50, false),
      {33, kBoth, {{u"LCDSwitch", LCD, 48}}},
      {34, kBoth, {{u"LCDBargraph", LCD, 49}}},
  };
}

std::vector<ReadPageSource> ProcessValuePages() {
  return {
      {35, kBoth, {{u"TRDPressure", TRD, 31}}},
      {36, kBoth, {{u"TRDTempVal", TRD, 43}}},
      {37, kBoth, {{u"AIOutput", AI, 26}, {u"AIAlarm", AI, 23}}},
      // The curve operation is set to 0001 before the curve is read.
      {38,
       kBoth,
       {{u"PV", TRD, 34, kBoth, 0, Selection{TRD, 104, u"0001"}},
        {u"PVUnit", TRD, 30},
        {u"CharNumPoints", TRD, 107}},
       "ReadCharacteristicPoints"},
      {39, kBoth, {{u"Pressure", TRD, 34}}},
      {40,
       kBoth,
       {{u"BackupRestore", TRD, 79},
        {u"GSDIdentNumber", PHY, 140},
        {u"FactoryReset", PHY, 135},
        {u"USERIdentNumber", PHY, 143},
        {u"Agile", PHY, 145}}},
  };
}

}  // namespace ksm::pages
