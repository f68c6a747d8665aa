// QuillonDTM's settings: defaults, export and import, the named item, and the stored data set.
#include "com/errors.h"
#include "com/stream.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "quillon_fixture.h"

namespace quillon_test {
namespace {

using quillon::kSettings;

// Settings are seen from two sides here: the entries, read through ReadSetting, and the registered
// texts, read through RegisteredSetting. An import changes only the entries, while writing the
// named item changes the registered text as well, so the tests check the two separately.
class QuillonSettingsTest : public QuillonTest {
 protected:
  std::u16string Export(QuillonObject& quillon) {
    std::u16string document;
    EXPECT_EQ(quillon.GetParameters(u"", &document), S_OK);
    return document;
  }
  // The exported variables of a parameter document, in document order.
  static std::vector<std::pair<std::u16string, std::u16string>> Variables(const std::u16string& document) {
    // The value sits two levels below the variable, in the string attribute of fdt:Display inside
    // fdt:Value. Both are reached as first child elements, so another element placed before them
    // would be read instead. A missing name or string becomes an empty text and shows up as a
    // difference in the comparison.
    CDTMParameterDocumentImpl parameters;
    parameters.LoadXml(document);
    std::vector<std::pair<std::u16string, std::u16string>> variables;
    for (const xml::Node& variable : parameters.GetDOM().SelectNodes(u"//fdt:DtmVariable"))
      variables.emplace_back(
          variable.GetAttribute(u"name").value_or(u""),
          variable.FirstChildElement().FirstChildElement().GetAttribute(u"string").value_or(u""));
    return variables;
  }
  // Reads the entries row by row, in the same order as kDefaults, so the two lists can be compared
  // directly.
  static std::vector<std::u16string> Settings(QuillonObject& quillon) {
    std::vector<std::u16string> values;
    for (std::size_t row = 0; row < quillon::kSettingCount; ++row)
      values.push_back(quillon.Core().ReadSetting(row));
    return values;
  }
  static HRESULT SetItem(QuillonObject& quillon, const std::u16string& name, const std::u16string& value,
                         VARIANT_BOOL* result) {
    return quillon.SetItem(name, com::Variant::Bstr(value), result);
  }
  static std::u16string GetItem(QuillonObject& quillon, const std::u16string& name) {
    // The value is filled beforehand so that a call that leaves it alone returns "untouched" and
    // is not mistaken for an item that is really empty, which returns "<null>".
    com::Variant value = com::Variant::Bstr(u"untouched");
    EXPECT_EQ(quillon.GetItem(name, &value), S_OK);
    return value.bstr().value_or(u"<null>");
  }
};

// One text per settings row, and the position matters: 0 is SerialPort, 1 Interface, 5 QuillonAdd,
// 6 SlotTime and 7 ConnectTime. Rows 2 to 4 are empty and do not appear in an export. A new row
// must be added here at its own place, or every comparison after it shifts.
const std::vector<std::u16string> kDefaults{u"2", u"NomeBluetooth", u"", u"", u"", u"2", u"3000", u"30000"};

TEST_F(QuillonSettingsTest, ANewInstanceHoldsTheDefaultsTwiceAndTheTag) {
  auto quillon = NewQuillon(false);
  EXPECT_EQ(Settings(*quillon), kDefaults);
  for (std::size_t row = 0; row < quillon::kSettingCount; ++row)
    EXPECT_EQ(quillon->Core().RegisteredSetting(row), kDefaults[row]) << Narrow(kSettings[row].key);
  // Nine are registered against eight in the repository: the registered side holds one item more
  // than there are settings rows.
  EXPECT_EQ(quillon->Core().GetPersistenceManager().RegisteredCount(), 9u);
  EXPECT_EQ(quillon->Core().GetPersistenceManager().Repository().Count(), 8u);
  EXPECT_EQ(quillon->Core().Callback_GetTag(), u"Quillon");
}

TEST_F(QuillonSettingsTest, OnlyADeviceTypeNamedQuillonIsAccepted) {
  auto quillon = CreateDtm<quillon::CDTMCoreImpl>();
  Own(com::ComPtr<fdt::IDtm>(quillon.get()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The instance is initialised and given its environment before a device type is offered, so a
  // refusal can only come from the type.
  ASSERT_EQ(quillon->InitNew(), S_OK);
  ASSERT_EQ(quillon->Environment(u"Q", frame.get(), &ok), S_OK);
  std::u16string lower = kQuillonDeviceType;
  // Only the case of the first "Quillon" in the type text is changed, seven characters for seven,
  // so the rest of the document stays valid. The same instance then takes the proper type, which
  // shows that a refusal does not spoil it.
  lower.replace(lower.find(u"Quillon"), 7, u"quillon");
  quillon->InitNew(lower, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  quillon->InitNew(kQuillonDeviceType, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST_F(QuillonSettingsTest, TheInformationDocumentNamesTheDtmAndItsSupportedBusCategory) {
  auto quillon = NewQuillon(false);
  std::u16string information;
  ASSERT_EQ(quillon->GetInformation(u"", &information), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(information));
  // VersionInformation occurs for the DTM and again for the device type, so each path names the
  // parent to pick the right one.
  const xml::Node dtm = document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation");
  EXPECT_EQ(dtm.GetAttribute(u"name"), u"Quillon DTM");
  EXPECT_EQ(dtm.GetAttribute(u"date"), u"2025-07-21");
  const xml::Node type = document.SelectSingleNode(u"//fdt:DtmDeviceType/fdt:VersionInformation");
  EXPECT_EQ(type.GetAttribute(u"name"), u"Quillon");
  const xml::Node category = document.SelectSingleNode(u"//fdt:BusCategory");
  EXPECT_EQ(category.GetAttribute(u"busCategoryName"), u"Profibus DP/V1");
  EXPECT_EQ(category.FirstChildElement().GetAttribute(u"communicationType"), u"supported");
}

TEST_F(QuillonSettingsTest, ExportWritesTheFiveVariablesInOrder) {
  auto quillon = NewQuillon(false);
  // Five of the eight rows are exported. The expected order is that of the rows, with the three
  // empty ones left out.
  const std::vector<std::pair<std::u16string, std::u16string>> expected{{u"SerialPort", u"2"},
                                                                        {u"Interface", u"NomeBluetooth"},
                                                                        {u"QuillonAdd", u"2"},
                                                                        {u"SlotTime", u"3000"},
                                                                        {u"ConnectTime", u"30000"}};
  EXPECT_EQ(Variables(Export(*quillon)), expected);
}

TEST_F(QuillonSettingsTest, ExportThenImportCarriesTheSettingsAndTheTagToAFreshInstance) {
  auto source = NewQuillon(false, u"Source");
  // The three changed values differ from the defaults, so a target that ignored the import could
  // not pass by chance. SlotTime and QuillonAdd stay as they are and must arrive as defaults.
  ImportSetting(*source, u"SerialPort", u"7");
  ImportSetting(*source, u"Interface", u"BT-Lab");
  ImportSetting(*source, u"ConnectTime", u"12000");
  CDTMParameterDocumentImpl document;
  document.LoadXml(Export(*source));
  // Both instances start with the tag "Quillon", so the exported tag is overwritten to make its
  // transfer visible.
  document.GetDOM().SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Moved");

  auto target = NewQuillon(false, u"Target");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(target->SetParameters(u"", document.GetXML(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(Settings(*target),
            (std::vector<std::u16string>{u"7", u"BT-Lab", u"", u"", u"", u"2", u"3000", u"12000"}));
  EXPECT_EQ(target->Core().Callback_GetTag(), u"Moved");
  // The import changes the entries only; the registered text keeps its value.
  EXPECT_EQ(target->Core().RegisteredSetting(quillon::kInterface), u"NomeBluetooth");
}

// A document that carries only some of what an export holds changes only that: a missing tag is kept
// like a missing variable, and the next save stores the kept tag.
TEST_F(QuillonSettingsTest, AnImportWithoutATagKeepsTheTag) {
  auto quillon = NewQuillon(false);
  // The two documents complement each other: this one has a tag and no variables, the next has one
  // variable and no tag. Importing them in turn shows that each leaves alone what it does not
  // mention.
  const std::u16string named =
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
      u"<DtmDevice fdt:tag='Hall 3 master'/></FDT>";
  const std::u16string interfaceOnly =
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
      u"<DtmDevice><ExportedVariables><fdt:DtmVariables name='ExportedVariables'>"
      u"<fdt:DtmVariable name='Interface'><fdt:Value readAccess='1' writeAccess='1'>"
      u"<fdt:Display string='BT-Hall3'/></fdt:Value></fdt:DtmVariable>"
      u"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>";
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetParameters(u"", named, &ok), S_OK);
  ASSERT_EQ(quillon->Core().Callback_GetTag(), u"Hall 3 master");
  ASSERT_EQ(quillon->SetParameters(u"", interfaceOnly, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  std::vector<std::u16string> expected = kDefaults;
  expected[quillon::kInterface] = u"BT-Hall3";
  EXPECT_EQ(Settings(*quillon), expected);
  EXPECT_EQ(quillon->Core().Callback_GetTag(), u"Hall 3 master");

  // The tag is checked again after saving and loading, since a tag kept only in memory would be
  // lost there.
  EXPECT_EQ(SavedAndLoaded(*quillon)->Core().Callback_GetTag(), u"Hall 3 master");

  // A tag the document gives, even an empty one, is taken.
  const std::u16string emptyTag =
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
      u"<DtmDevice fdt:tag=''/></FDT>";
  // An attribute that is present but empty counts as given and clears the tag, whereas a missing
  // attribute keeps it.
  ASSERT_EQ(quillon->SetParameters(u"", emptyTag, &ok), S_OK);
  EXPECT_EQ(quillon->Core().Callback_GetTag(), u"");
}

TEST_F(QuillonSettingsTest, ABadImportChangesNothing) {
  auto quillon = NewQuillon(false);
  // SerialPort is sound, Interface lacks its fdt:Display: the whole import is refused.
  const std::u16string broken =
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
      u"<DtmDevice fdt:tag='Other'><ExportedVariables><fdt:DtmVariables name='ExportedVariables'>"
      u"<fdt:DtmVariable name='SerialPort'><fdt:Value readAccess='1' writeAccess='1'><fdt:Display "
      u"string='9'/>"
      u"</fdt:Value></fdt:DtmVariable>"
      u"<fdt:DtmVariable name='Interface'><fdt:Value readAccess='1' writeAccess='1'/></fdt:DtmVariable>"
      u"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>";
  // The first document is well-formed but incomplete, the second is not even well-formed XML. In
  // the first, the sound SerialPort comes before the broken Interface, so writing each value as it
  // is read would leave 9 behind: everything must be checked before anything is stored.
  for (const std::u16string& document : {broken, std::u16string(u"<FDT><unclosed></FDT>")}) {
    // Set to VARIANT_TRUE so that the VARIANT_FALSE expected below must have been written by the
    // call.
    VARIANT_BOOL ok = VARIANT_TRUE;
    quillon->SetParameters(u"", document, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(Settings(*quillon), kDefaults);
    EXPECT_EQ(quillon->Core().Callback_GetTag(), u"Quillon");
  }
}

// One value that must be refused: the exported variable it is put into, the value itself and the
// exact text of the warning it causes.
struct RefusedSetting {
  const char* name;
  std::u16string variable, value;
  std::u16string why;  // what the logged refusal says
};

// QuillonSettingsTest is already a googletest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second ::testing::Test base and make the fixture's members
// ambiguous.
class QuillonRefusedSettings : public QuillonSettingsTest,
                               public ::testing::WithParamInterface<RefusedSetting> {};

// A value no interface takes would make every later connect fail with no reason given: the import is
// refused naming the variable and why, and changes nothing, not even what the document holds besides.
TEST_P(QuillonRefusedSettings, AValueNoInterfaceTakesRefusesTheImportAndChangesNothing) {
  const RefusedSetting& c = GetParam();
  auto quillon = NewQuillon(false);
  CDTMParameterDocumentImpl document;
  // Starting from a real export keeps the document valid apart from the one value under test.
  document.LoadXml(Export(*quillon));
  document.GetDOM().SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Other");
  // A sound ConnectTime and a new tag go in beside the refused value, and neither may be taken
  // over. The refused value is set last, so in the case that tests ConnectTime itself it
  // overwrites the 12000.
  for (const auto& [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"ConnectTime", u"12000"}, {c.variable, c.value}})
    document.GetDOM()
        .SelectSingleNode(u"//fdt:DtmVariable[@name='" + name + u"']")
        .FirstChildElement()
        .FirstChildElement()
        .SetAttribute(u"string", value);
  // The log is shared by the whole process, so older entries are dropped first; otherwise warnings
  // from earlier work would be counted here.
  CLogger::Instance().ClearEntries();
  VARIANT_BOOL ok = VARIANT_TRUE;
  quillon->SetParameters(u"", document.GetXML(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(Settings(*quillon), kDefaults);
  EXPECT_EQ(quillon->Core().Callback_GetTag(), u"Quillon");
  std::vector<std::u16string> warnings;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_WARNING) warnings.push_back(entry.text + u" | " + entry.detail);
  // The whole list is compared, so a second warning for the same import fails the test just as a
  // missing one does.
  EXPECT_EQ(warnings, std::vector<std::u16string>{u"Parameter import refused | " + c.why});
}

// The number cases lie just outside the allowed range or are not plain digits: 127 is one above
// 126, 256 one above 255, and 4294967296 is 2^32, one more than 32 bits can hold. "+5" would be in
// range as a number but is refused for its sign, and "30 s" for the text after the digits. For the
// interface name, 65 characters is one too many, and the tab is a control character. The warning
// repeats the value as it was given, so these texts must match the wording of the checks exactly.
INSTANTIATE_TEST_SUITE_P(
    Values, QuillonRefusedSettings,
    ::testing::Values(
        RefusedSetting{"noStation", u"QuillonAdd", u"999",
                       u"QuillonAdd '999' is not a station address (0 to 126)."},
        RefusedSetting{"noStation127", u"QuillonAdd", u"127",
                       u"QuillonAdd '127' is not a station address (0 to 126)."},
        RefusedSetting{"emptyAddress", u"QuillonAdd", u"",
                       u"QuillonAdd '' is not a station address (0 to 126)."},
        RefusedSetting{"signedAddress", u"QuillonAdd", u"+5",
                       u"QuillonAdd '+5' is not a station address (0 to 126)."},
        RefusedSetting{"portZero", u"SerialPort", u"0",
                       u"SerialPort '0' is not a serial port number (1 to 255)."},
        RefusedSetting{"portPath", u"SerialPort", u"../../dev/ttyS0",
                       u"SerialPort '../../dev/ttyS0' is not a serial port number (1 to 255)."},
        RefusedSetting{"portHigh", u"SerialPort", u"256",
                       u"SerialPort '256' is not a serial port number (1 to 255)."},
        RefusedSetting{"slotNegative", u"SlotTime", u"-1",
                       u"SlotTime '-1' is not a slot time (0 to 4294967295)."},
        RefusedSetting{"slotHuge", u"SlotTime", u"4294967296",
                       u"SlotTime '4294967296' is not a slot time (0 to 4294967295)."},
        RefusedSetting{"connectText", u"ConnectTime", u"30 s",
                       u"ConnectTime '30 s' is not a connect time (0 to 4294967295)."},
        RefusedSetting{"emptyInterface", u"Interface", u"",
                       u"Interface '' is no interface name (1 to 64 characters, none of them a control "
                       u"character)."},
        RefusedSetting{"longInterface", u"Interface", std::u16string(65, u'B'),
                       u"Interface '" + std::u16string(65, u'B') +
                           u"' is no interface name (1 to 64 characters, none of them a control character)."},
        RefusedSetting{
            "controlInterface", u"Interface", u"BT\tLab",
            u"Interface 'BT\tLab' is no interface name (1 to 64 characters, none of them a control "
            u"character)."}),
    [](const auto& info) { return std::string(info.param.name); });

// The edges of what the interfaces take are taken.
TEST_F(QuillonSettingsTest, TheEdgesOfWhatTheInterfacesTakeAreImported) {
  auto quillon = NewQuillon(false);
  // These values lie just inside the limits whose other side is refused above: 126 against 127, 64
  // characters against 65, 4294967295 against 4294967296. Zero is taken for SlotTime although
  // SerialPort refuses it.
  const std::vector<std::pair<std::u16string, std::u16string>> edges{{u"SerialPort", u"255"},
                                                                     {u"Interface", std::u16string(64, u'B')},
                                                                     {u"QuillonAdd", u"126"},
                                                                     {u"SlotTime", u"0"},
                                                                     {u"ConnectTime", u"4294967295"}};
  // The values are imported one after another into the same instance, so the final comparison also
  // shows that no import undoes an earlier one.
  for (const auto& [name, value] : edges) ImportSetting(*quillon, name, value);
  EXPECT_EQ(Settings(*quillon), (std::vector<std::u16string>{u"255", std::u16string(64, u'B'), u"", u"", u"",
                                                             u"126", u"0", u"4294967295"}));
}

TEST_F(QuillonSettingsTest, NomeBluetoothIsReadAndWrittenAndOtherNamesAreRefused) {
  auto quillon = NewQuillon(false);
  EXPECT_EQ(GetItem(*quillon, u"NOMEBLUETOOTH"), u"NomeBluetooth");
  VARIANT_BOOL result = VARIANT_FALSE;
  ASSERT_EQ(SetItem(*quillon, u"NOMEBLUETOOTH", u"BT2", &result), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  EXPECT_EQ(GetItem(*quillon, u"NOMEBLUETOOTH"), u"BT2");
  // Unlike an import, writing the item changes the registered text too.
  EXPECT_EQ(quillon->Core().RegisteredSetting(quillon::kInterface), u"BT2");

  // Item names are case-sensitive: the lower-case spelling is refused like a name that does not
  // exist. The result is preset to VARIANT_TRUE, so a refusal must clear it as well as return a
  // failure code.
  for (const std::u16string name : {u"nomebluetooth", u"ApplyChanges", u"CancelChanges"}) {
    result = VARIANT_TRUE;
    EXPECT_TRUE(FAILED(SetItem(*quillon, name, u"X", &result))) << Narrow(name);
    EXPECT_EQ(result, VARIANT_FALSE);
  }
  EXPECT_EQ(GetItem(*quillon, u"NOMEBLUETOOTH"), u"BT2");
  // Reading this name is no error: the call returns S_OK with a value that holds no string.
  EXPECT_EQ(GetItem(*quillon, u"CompleteDataSet"), u"<null>");  // the base library's empty value
}

TEST_F(QuillonSettingsTest, AnUnknownItemIsRefusedWithTheSourcePlaceOfTheRefusal) {
  auto quillon = NewQuillon(false);
  try {
    // The core is called directly because SetItem on the outer object reports the refusal as a
    // failing HRESULT, and the exception with its source location would not be seen here.
    quillon->Core().Callback_SetItem(u"ApplyChanges", com::Variant::Bstr(u"X"));
    FAIL() << "an unknown item was taken";
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), 524);
    // The log line of the refusal leads to the code that refused, not to a name typed by hand.
    EXPECT_TRUE(e.GetLocation().file.ends_with("quillondtm/dtm_core_settings.cpp")) << e.LocationText();
    EXPECT_GT(e.GetLocation().line, 0);
    EXPECT_EQ(e.GetLocation().function, "Callback_SetItem");
  }
}

TEST_F(QuillonSettingsTest, ASavedInstanceReloadsItsSettingsAndTag) {
  auto quillon = NewQuillon(false, u"Saved");
  // One setting is changed by import and one through the named item, so both ways of writing are
  // carried through the save.
  ImportSetting(*quillon, u"SlotTime", u"4500");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(SetItem(*quillon, u"NOMEBLUETOOTH", u"Stored", &ok), S_OK);
  auto reloaded = SavedAndLoaded(*quillon);
  // The loaded instance gets its environment only after loading, and its settings are read after
  // that.
  ASSERT_EQ(reloaded->Environment(u"Saved", frame.get(), &ok), S_OK);
  EXPECT_EQ(Settings(*reloaded), Settings(*quillon));
  // Comparing the two instances alone would also pass if both had fallen back to the default 3000,
  // so the changed value is checked by itself.
  EXPECT_EQ(reloaded->Core().ReadSetting(quillon::kSlotTime), u"4500");
  EXPECT_EQ(reloaded->Core().RegisteredSetting(quillon::kInterface), u"Stored");
  // The tag is not the name the instance was created with: "Saved" was given there, and the tag is
  // still "Quillon".
  EXPECT_EQ(reloaded->Core().Callback_GetTag(), u"Quillon");
  EXPECT_EQ(ChannelOf(*reloaded).get() != nullptr, true);
}

TEST_F(QuillonSettingsTest, RequestsOfTheControlAreAcceptedAndDoNothing) {
  auto quillon = NewQuillon(false);
  // The reply is filled beforehand to show that neither request writes to it. The second request
  // is not even XML and is still accepted, so the content is not checked here.
  std::u16string reply = u"as given";
  EXPECT_EQ(quillon->RequestRead(u"90", u"<ViewData/>", &reply), S_OK);
  EXPECT_EQ(quillon->RequestWrite(u"92", u"not xml <", &reply), S_OK);
  EXPECT_EQ(reply, u"as given");
  EXPECT_EQ(Settings(*quillon), kDefaults);
}

TEST_F(QuillonSettingsTest, FunctionOneShowsItsMessageOnlyWhileOffline) {
  auto quillon = NewQuillon(false);
  VARIANT_BOOL ok = VARIANT_FALSE;
  const std::u16string call = u"<FDT><FunctionCall functionId='1'/></FDT>";
  // Without a communication the function opens one dialog. After SetCommunication the same call
  // must open none, so the count stays at 1.
  ASSERT_EQ(quillon->InvokeFunctionRequest(u"f1", call, &ok), S_OK);
  ASSERT_EQ(frame->Dialogs().size(), 1u);
  EXPECT_NE(frame->Dialogs()[0].find(u"Quillon90 DTM"), std::u16string::npos);
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  quillon->InvokeFunctionRequest(u"f2", call, &ok);
  EXPECT_EQ(frame->Dialogs().size(), 1u);
}

}  // namespace
}  // namespace quillon_test
