// The objects of the data set: string objects, bus information, repository and device type.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "com/errors.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/persistence/repository.h"
#include "dtmbase/persistence/string_object.h"
#include "test_instance.h"

namespace {

using persist_test::kDeviceTypeXml;

// Turns a raised CBaseException into its error code, so a test can compare it in one expression. 0
// means the call returned normally; an exception of another type passes through and fails the
// test.
template <class F>
std::uint16_t ErrorCodeOf(F&& call) {
  try {
    call();
  } catch (const CBaseException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(StringObject, StartsEmptyAndDirtyAndChangesOnlyOnANewValue) {
  CStringObject object;
  EXPECT_EQ(object.GetValue(), u"");
  EXPECT_TRUE(object.IsDirty());
  // A new object is already dirty, so the flag has to be cleared before each step. Otherwise the
  // next check would show the old flag and not the effect of the SetValue just made.
  object.ClearDirty();
  object.SetValue(std::nullopt);  // a null text equals ""
  EXPECT_FALSE(object.IsDirty());
  object.SetValue(u"0A");
  EXPECT_TRUE(object.IsDirty());
  object.ClearDirty();
  object.SetValue(u"0A");
  EXPECT_FALSE(object.IsDirty());
  object.SetValue(u"0a");  // code units, with case
  EXPECT_TRUE(object.IsDirty());
}

// LoadFromString takes the text of the first StringObject element it finds, even a nested one, and
// drops later ones. A text that does not parse, or has no such element, becomes the value
// unchanged.
TEST(StringObject, LoadTakesAStringObjectElementOrTheWholeText) {
  const struct {
    std::u16string stored, value;
  } cases[] = {
      {u"0000", u"0000"},
      {u"<StringObject>12AB</StringObject>", u"12AB"},
      {u"<Data><StringObject>12AB</StringObject><StringObject>FF</StringObject></Data>", u"12AB"},
      {u"<Other>12AB</Other>", u"<Other>12AB</Other>"},
      {u"<StringObject>unclosed", u"<StringObject>unclosed"},
      {u"StringObject &amp; 12AB>", u"StringObject &amp; 12AB>"},  // no '<': not a document
      {u"", u""},
  };
  for (const auto& c : cases) {
    CStringObject object;
    object.LoadFromString(c.stored);
    EXPECT_EQ(object.GetValue(), c.value) << Narrow(c.stored);
    // A load leaves the object clean although it was constructed dirty. The save writes the bare
    // value without the element, so a stored <StringObject>12AB</StringObject> goes back out as
    // 12AB.
    EXPECT_FALSE(object.IsDirty());
    EXPECT_EQ(object.SaveToString(), c.value);
  }
}

// Both values are long runs of one letter with equal length, so a read that mixed them would equal
// neither a nor b.
TEST(StringObject, AReaderSeesOneWholeValueWhileAnotherThreadReplacesIt) {
  CStringObject object;
  const std::u16string a(4096, u'A'), b(4096, u'B');
  // The first value is set before the writer starts. Otherwise an early read could see the empty
  // starting text, which matches neither candidate.
  object.SetValue(a);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000 && !stop; ++i) object.SetValue(i % 2 ? a : b);
  });
  for (int i = 0; i < 20000; ++i) {
    const std::u16string seen = object.GetValue();
    if (seen != a && seen != b) {
      stop = true;
      FAIL() << "a value half replaced";
    }
  }
  stop = true;
  writer.join();
}

// The exact text, compared unit by unit: the single quotes, the space before each closing bracket
// and the two line breaks are part of the stored format.
const std::u16string kNewBusInformation =
    u"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\n"
    u"<MasterSlaveBus busAddress='0' busMasterConfigurationPart='' />\n</BusInformation>";

TEST(BusInformation, TextOfANewInstance) {
  CMasterSlaveBusInfo bus;
  bus.SetBusAddress(0);
  EXPECT_EQ(bus.SaveToString(), kNewBusInformation);
  // Counted in code units: 102 for the first line and 64 for the second, each with its line break,
  // plus 17 for the end tag.
  EXPECT_EQ(kNewBusInformation.size(), 183u);
}

TEST(BusInformation, AccessAttributesAreWrittenOnlyWhenSetAndValuesAreEscaped) {
  CMasterSlaveBusInfo bus;
  // The value carries all five escaped characters and a line break written as &#10;. The reference
  // has to survive the save, because an XML parser turns a literal line break inside an attribute
  // into a space.
  bus.Parse(
      u"<BusInformation xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><MasterSlaveBus busAddress='7' "
      u"busMasterConfigurationPart='a&amp;b&lt;c&apos;d&quot;e&#10;f' fdt:readAccess='1'/></BusInformation>");
  const std::u16string text = bus.SaveToString();
  EXPECT_NE(text.find(u"busAddress='7' busMasterConfigurationPart='a&amp;b&lt;c&apos;d&quot;e&#10;f' "
                      u"fdt:readAccess='1' />"),
            std::u16string::npos)
      << Narrow(text);
  // The input had readAccess but no writeAccess, so only the first is written. Reading the text
  // back gives an empty string for the absent one.
  EXPECT_EQ(text.find(u"writeAccess"), std::u16string::npos);

  CMasterSlaveBusInfo copy;
  copy.LoadFromString(text);
  EXPECT_EQ(copy.GetBusMasterConfigurationPart(), u"a&b<c'd\"e\nf");
  EXPECT_EQ(copy.GetReadAccess(), u"1");
  EXPECT_EQ(copy.GetWriteAccess(), u"");
  EXPECT_EQ(copy.SaveToString(), text);
}

// The three failures differ: text that is no XML gives ERR_INVALID_XML, while a MasterSlaveBus
// lacking either its configuration part or its address gives ERR_INVALID_XPATH.
TEST(BusInformation, ParseFailuresChangeNothingAndMissingBusInformationEmptiesAll) {
  CMasterSlaveBusInfo bus;
  bus.SetBusAddress(9);
  bus.ClearDirty();
  EXPECT_EQ(ErrorCodeOf([&] { bus.Parse(u"not xml"); }), ERR_INVALID_XML);
  EXPECT_EQ(
      ErrorCodeOf([&] { bus.Parse(u"<BusInformation><MasterSlaveBus busAddress='1'/></BusInformation>"); }),
      ERR_INVALID_XPATH);
  EXPECT_EQ(ErrorCodeOf([&] {
              bus.CheckStoredText(
                  u"<BusInformation><MasterSlaveBus busMasterConfigurationPart=''/></BusInformation>");
            }),
            ERR_INVALID_XPATH);
  // Address 9 and the clean flag outlast every failure. The second text did hold busAddress='1',
  // so Parse must not store a field before it has found both.
  EXPECT_EQ(bus.GetBusAddress(), 9);
  EXPECT_FALSE(bus.IsDirty());

  // A well-formed document without BusInformation is no error. It empties the address, which was
  // 9, yet the object stays clean because Parse counts as a load and not as a change.
  bus.Parse(u"<FDT><DtmDevice/></FDT>");
  EXPECT_EQ(bus.GetBusAddressText(), u"");
  EXPECT_FALSE(bus.IsDirty());
}

TEST(BusInformation, AddressIsDirtyOnlyWhenItsTextChanges) {
  CMasterSlaveBusInfo bus;
  bus.SetBusAddress(0);
  bus.ClearDirty();
  // The first call may have changed the text, so the flag was cleared after it. This one sets the
  // same 0 again and must leave the object clean; 126 below gives a new text.
  bus.SetBusAddress(0);
  EXPECT_FALSE(bus.IsDirty());
  bus.SetBusAddress(126);
  EXPECT_TRUE(bus.IsDirty());
  EXPECT_EQ(bus.GetBusAddressText(), u"126");
}

// An import takes another bus information as a change, unlike a load: dirty when a field differs,
// and only a save of the text it now gives clears it.
TEST(BusInformation, TakenFieldsAreDirtyUntilTheirOwnTextIsSaved) {
  CMasterSlaveBusInfo bus;
  bus.SetBusAddress(5);
  bus.ClearDirty();
  CMasterSlaveBusInfo same;
  same.SetBusAddress(5);
  // Both objects hold address 5 and neither was given a configuration part, so no field differs
  // and the flag stays clear.
  bus.TakeFrom(same);
  EXPECT_FALSE(bus.IsDirty());

  const std::u16string before = bus.SaveToString();
  CMasterSlaveBusInfo other;
  other.Parse(
      u"<BusInformation><MasterSlaveBus busAddress='21' busMasterConfigurationPart='0A' /></BusInformation>");
  bus.TakeFrom(other);
  EXPECT_TRUE(bus.IsDirty());
  EXPECT_EQ(bus.GetBusAddressText(), u"21");
  EXPECT_EQ(bus.GetBusMasterConfigurationPart(), u"0A");
  // The text in before still says address 5 while the object now holds 21. ClearDirtyIfSaved
  // compares the given text with the present one, so an outdated save cannot hide the newer
  // change.
  bus.ClearDirtyIfSaved(before);  // a save that read it before the change
  EXPECT_TRUE(bus.IsDirty());
  bus.ClearDirtyIfSaved(bus.SaveToString());
  EXPECT_FALSE(bus.IsDirty());
}

// Parse accepts whatever text the attribute holds; the number is checked only when GetBusAddress
// is called. Leading zeros pass, so 007 gives 7, while a sign, a space, a letter, an empty text or
// a value above 255 raises.
TEST(BusInformation, GetBusAddressTakesPlainDecimalUpTo255Only) {
  const struct {
    std::u16string text;
    int address;  // -1: raises
  } cases[] = {{u"0", 0},   {u"255", 255}, {u"007", 7}, {u"256", -1}, {u"", -1},
               {u" 5", -1}, {u"+5", -1},   {u"-1", -1}, {u"5a", -1},  {u"99999999999", -1}};
  for (const auto& c : cases) {
    CMasterSlaveBusInfo bus;
    bus.Parse(u"<BusInformation><MasterSlaveBus busAddress='" + c.text +
              u"' busMasterConfigurationPart=''/></BusInformation>");
    if (c.address < 0) {
      // The test asks only for some error code, since 0 is what ErrorCodeOf gives when nothing was
      // raised.
      EXPECT_NE(ErrorCodeOf([&] { bus.GetBusAddress(); }), 0) << Narrow(c.text);
    } else {
      EXPECT_EQ(bus.GetBusAddress(), c.address) << Narrow(c.text);
    }
  }
}

// Keys are ordered as plain text and not by the numbers in them: DI10 comes before DI2 because the
// unit 1 is below 2, and the capital P of PVTypeTRD precedes the small m.
TEST(Repository, KeysRunInUtf16CodeUnitOrder) {
  CRepository repository;
  const std::u16string keys[] = {u"m_dtmVariables.m_oDIOutDI2",
                                 u"m_dtmVariables.m_oDIOutDI10",
                                 u"PVTypeTRD",
                                 u"m_dtmVariables.m_oDIOutDI1",
                                 u"\uFF21",
                                 u"\U0001F600",
                                 u"m_dtmVariables.m_o"};
  for (const auto& key : keys) repository.SetValue(key, com::Variant::Bstr(key));
  std::vector<std::u16string> order;
  for (const auto& [key, value] : repository.Entries()) order.push_back(key);
  // A surrogate pair (U+1F600) sorts before U+FF21 by code unit, though after it by code point.
  const std::vector<std::u16string> expected{u"PVTypeTRD",
                                             u"m_dtmVariables.m_o",
                                             u"m_dtmVariables.m_oDIOutDI1",
                                             u"m_dtmVariables.m_oDIOutDI10",
                                             u"m_dtmVariables.m_oDIOutDI2",
                                             u"\U0001F600",
                                             u"\uFF21"};
  EXPECT_EQ(order, expected);
}

TEST(Repository, KeyOrderIsTheOrderOfTheTextsThemselves) {
  // Pairs that differ at every place up to past two blocks of four units, by a low or a high unit,
  // or by length alone.
  const std::u16string base = u"m_dtmVariables.m_oAB";
  // The prefixes of 3, 4 and 5 units end just before, on and just after the edge of the first
  // block of four.
  std::vector<std::u16string> keys{
      u"", base, base + u"C", base.substr(0, 3), base.substr(0, 4), base.substr(0, 5)};
  for (std::size_t at = 0; at < 10; ++at) {
    // The zero unit must count like any other and not end the text. Units with a high byte catch a
    // comparison by bytes: on a little-endian machine 0xFF21 starts with 0x21 and would wrongly
    // sort before 0x0041.
    for (char16_t unit : {u'\0', u'A', u'\u00E9', char16_t{0xD83D}, u'\uFF21', u'\uFFFF'}) {
      std::u16string key = base;
      key[at] = unit;
      keys.push_back(key);
    }
  }
  // The plain comparison of the strings is the reference. The 66 keys are also compared with
  // themselves, where a strict order has to answer false.
  const CodeUnitOrder order;
  for (const auto& a : keys)
    for (const auto& b : keys) EXPECT_EQ(order(a, b), a < b) << Narrow(a) << " / " << Narrow(b);
}

TEST(Repository, EverySetMarksDirtyAndAMissingKeyRaises) {
  CRepository repository;
  EXPECT_TRUE(repository.IsDirty());
  repository.SetValue(u"k", com::Variant::Bstr(u"1"));
  repository.ClearDirty();
  // Setting an equal value still marks the repository dirty, unlike CStringObject, which compares
  // first.
  repository.SetValue(u"k", com::Variant::Bstr(u"1"));
  EXPECT_TRUE(repository.IsDirty());
  EXPECT_EQ(repository.GetValue(u"k"), com::Variant::Bstr(u"1"));
  try {
    repository.GetValue(u"missing");
    FAIL();
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetDescription(), u"CRepository: Item not found");
  }
}

TEST(DeviceType, LoadsFromItsTextAndWritesATextThatParsesAlone) {
  CDeviceType deviceType;
  EXPECT_TRUE(deviceType.IsDirty());
  // Without a loaded element there is nothing to write, so WriteToXML raises instead of returning
  // an empty text.
  EXPECT_EQ(ErrorCodeOf([&] { deviceType.WriteToXML(); }), ERR_NOT_INITIALIZED);
  // Declared on an ancestor, the namespace must still travel with the element's text.
  deviceType.LoadFromXML(
      u"<Wrapper xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='78'>"
      u"<fdt:VersionInformation name='TST'/></fdt:DtmDeviceType></Wrapper>");
  EXPECT_FALSE(deviceType.IsDirty());
  EXPECT_EQ(deviceType.GetVerInfo_Name(), u"TST");

  // Only the written text reaches the second object. Without its own declaration of fdt the prefix
  // would be unbound there.
  CDeviceType again;
  again.LoadFromXML(deviceType.WriteToXML());
  EXPECT_EQ(again.GetVerInfo_Name(), u"TST");
  EXPECT_EQ(again.GetElement().NamespaceUri(), u"x-schema:FDTDataTypesSchema.xml");
}

TEST(DeviceType, LoadFailuresRaise526AndKeepTheElement) {
  CDeviceType deviceType;
  deviceType.LoadFromXML(kDeviceTypeXml);
  // The second text is well-formed but its element is outside the FDT namespace; it is refused
  // with the same code as broken XML. The element loaded before must still answer afterwards.
  for (const std::u16string bad : {u"not xml", u"<DtmDeviceType/>", u""}) {
    EXPECT_EQ(ErrorCodeOf([&] { deviceType.LoadFromXML(bad); }), ERR_INVALID_XML) << Narrow(bad);
  }
  EXPECT_EQ(deviceType.GetVerInfo_Name(), u"TST");
}

TEST(DeviceType, VersionInformationAndBusCategoriesAreCreatedInFdtOrder) {
  CDeviceType deviceType;
  deviceType.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:SupportedLanguages/>"
      u"</fdt:DtmDeviceType>");
  // The arguments run name, vendor, version, date, but the attributes are expected as name,
  // version, vendor, date.
  deviceType.SetVersionInfo(u"TST", u"Korlen", u"1.00", u"2020-01-01");
  deviceType.AddBusCategory(u"A", u"Profibus DP/V1", CDeviceType::kRequired);
  deviceType.AddBusCategory(u"B", u"", CDeviceType::kSupportedAndRequired);
  deviceType.AddBusCategory(u"C", u"x", CDeviceType::kSupported);
  CDeviceType written;
  written.LoadFromXML(deviceType.WriteToXML());
  xml::Node element = written.GetElement();
  const auto children = element.ChildElements();
  // The element started with SupportedLanguages alone. VersionInformation has to be inserted
  // before it and BusCategories after it, whatever the order of the calls.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0].Name(), u"fdt:VersionInformation");
  const auto attributes = children[0].Attributes();
  ASSERT_EQ(attributes.size(), 4u);
  EXPECT_EQ(attributes[0], std::make_pair(std::u16string(u"name"), std::u16string(u"TST")));
  EXPECT_EQ(attributes[1], std::make_pair(std::u16string(u"version"), std::u16string(u"1.00")));
  EXPECT_EQ(attributes[2], std::make_pair(std::u16string(u"vendor"), std::u16string(u"Korlen")));
  EXPECT_EQ(attributes[3], std::make_pair(std::u16string(u"date"), std::u16string(u"2020-01-01")));
  EXPECT_EQ(children[2].Name(), u"fdt:BusCategories");
  const auto categories = children[2].ChildElements();
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(categories[0].GetAttribute(u"busCategoryName"), u"Profibus DP/V1");
  // An empty category name leaves the attribute out; it is not written as an empty one.
  EXPECT_FALSE(categories[1].GetAttribute(u"busCategoryName"));
  auto entries = [](const xml::Node& category) {
    std::vector<std::u16string> types;
    for (const auto& entry : category.ChildElements())
      types.push_back(*entry.GetAttribute(u"communicationType"));
    return types;
  };
  EXPECT_EQ(entries(categories[0]), std::vector<std::u16string>{u"required"});
  // The combined value becomes two entries, supported before required, and not one entry with a
  // joint word.
  EXPECT_EQ(entries(categories[1]), (std::vector<std::u16string>{u"supported", u"required"}));
  EXPECT_EQ(entries(categories[2]), std::vector<std::u16string>{u"supported"});
}

TEST(DataSetState, WordsAndUnknownValues) {
  EXPECT_EQ(DataSetStateWord(0), u"default");
  EXPECT_EQ(DataSetStateWord(1), u"validModified");
  EXPECT_EQ(DataSetStateWord(2), u"invalidModified");
  EXPECT_EQ(DataSetStateWord(3), u"allDataLoaded");
  // A number without a word of its own gives a fixed text and raises nothing.
  EXPECT_EQ(DataSetStateWord(7), u"unknown");
}

}  // namespace
