// What the family core does with the data set of every device: the stored stream and its round trip
// into a new instance, and export and import through the parameter document (whole, of some
// variables, refused for an unusable bus address).
#include <map>

#include "com/stream.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "every_device/any_device.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using DataSet = EveryDevice;

// Another value of the same length as `value`.
std::u16string Other(const std::u16string& value) {
  // Both fillers are hex digits, so the result still reads as hex text of the same length. For
  // example, "0102" gives "AAAA", and "AAAA" gives "BBBB". An empty value comes back empty and so
  // unchanged; callers need a value with at least one character.
  std::u16string other(value.size(), u'A');
  if (other == value) other.assign(value.size(), u'B');
  return other;
}

// The new value goes in through an offline save and the bus address straight into the core. Both
// must then come out of the stream alone, since the second instance is given nothing else.
TEST_P(DataSet, AChangedDataSetSurvivesSaveAndLoadIntoANewInstance) {
  std::vector<std::u16string> values;
  // The save has no place for row 0, so values[0] belongs to row 1, values[1] to row 2 and so on.
  for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
  values[0] = Other(values[0]);
  ASSERT_EQ(Write(u"92", values), S_OK);
  Core().BusInformation().SetBusAddress(42);
  const auto bytes = Save(dtm_);

  AnyDtm restored = GetParam().create();
  ASSERT_TRUE(restored);
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  ASSERT_EQ(restored.persist->Load(stream.get()), S_OK);
  // Row 0 is compared too, although the save did not give it a value.
  for (std::size_t row = 0; row < Table().size(); ++row)
    EXPECT_EQ(restored.core->DataSetVariable(row).GetValue(), Value(row)) << Narrow(Table()[row].name);
  // The loop above only shows that the two instances agree. This check shows that they agree on
  // the changed value and not on the one held before the save.
  EXPECT_EQ(restored.core->DataSetVariable(1).GetValue(), values[0]);
  EXPECT_EQ(restored.core->BusInformation().GetBusAddress(), 42);
  EXPECT_EQ(restored.core->Callback_GetTag(), Identity().model);
  VARIANT_BOOL ok = VARIANT_FALSE;
  restored.dtm->PrepareToRelease(&ok);
}

// The values are set on the variables directly, without a save, so the export has to pick up what
// the variables hold at that moment.
TEST_P(DataSet, ExportThenImportIntoAFreshInstanceCarriesValuesTagAndBusAddress) {
  const DataSetVariable& first = Table()[1];
  const std::u16string changed = Other(Value(1));
  Core().DataSetVariable(1).SetValue(changed);
  Core().DataSetVariable(0).SetValue(std::u16string(u"0102"));
  std::u16string exported;
  ASSERT_EQ(dtm_.parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  std::vector<std::u16string> names;
  // The names are gathered in document order and compared as a whole list, so a missing,
  // additional, repeated or misplaced variable fails the test.
  for (const xml::Node& name : document.SelectNodes(u"//fdt:DtmVariable/@name")) names.push_back(name.Text());
  std::vector<std::u16string> expected;
  for (const DataSetVariable& variable : Table()) expected.push_back(variable.name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(document.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), Identity().model);
  std::u16string again;
  ASSERT_EQ(dtm_.parameters->GetParameters(u"", &again), S_OK);
  EXPECT_EQ(again, exported);  // a second export finds the section and replaces values only

  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  // The second instance gets a frame of its own, which keeps its log apart from that of the
  // exporting instance; Release below is handed that log.
  AnyDtm fresh = NewInstance(otherFrame.get(), u"DEVICE_2");
  ASSERT_TRUE(fresh);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(fresh.parameters->SetParameters(u"", exported, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  // Value(row) reads the exporting instance, so each row is compared across the two.
  for (std::size_t row = 0; row < Table().size(); ++row)
    EXPECT_EQ(fresh.core->DataSetVariable(row).GetValue(), Value(row)) << Narrow(Table()[row].name);
  EXPECT_EQ(fresh.core->GetPersistenceManager().Repository().GetValue(first.key).bstr(), changed);
  EXPECT_EQ(fresh.core->BusInformation().GetBusAddress(), kAddress);
  EXPECT_EQ(fresh.core->Callback_GetTag(), Identity().model);
  Release(fresh, otherFrame->Log());
}

// The document also carries a changed value and a changed tag, both of which would show if the
// import applied anything before refusing the address.
TEST_P(DataSet, AnImportWithAnUnusableBusAddressChangesNothing) {
  const std::u16string before = Value(1);
  std::u16string exported;
  ASSERT_EQ(dtm_.parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[1].name + u"']/fdt:Value/fdt:Display")
      .SetAttribute(u"string", Other(before));
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Other");
  // A number that is too large, no number at all, and digits followed by a letter. The rounds
  // share one document and one instance, so each relies on the round before having changed
  // nothing.
  for (const std::u16string address : {u"300", u"", u"12x"}) {
    document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", address);
    // Starts as true so that the check below passes only if the call itself writes false.
    VARIANT_BOOL ok = VARIANT_TRUE;
    dtm_.parameters->SetParameters(u"", document.Xml(), &ok);  // the base library logs the refusal
    EXPECT_EQ(ok, VARIANT_FALSE) << Narrow(address);
    EXPECT_EQ(Value(1), before);
    EXPECT_EQ(Core().Callback_GetTag(), Identity().model);
    EXPECT_EQ(Core().BusInformation().GetBusAddress(), kAddress);
    // The repository is checked besides the variable because an import writes to both.
    EXPECT_EQ(Core().GetPersistenceManager().Repository().GetValue(Table()[1].key).bstr(), before);
  }
}

// An import that names some variables sets those and their repository entries, each from its own
// element, and leaves every other variable as it was; one without a tag keeps the tag.
TEST_P(DataSet, AnImportNamingSomeVariablesSetsOnlyThoseAndTheirRepositoryEntries) {
  // Two separate rows are named so that a value taken from the wrong element can show. The table
  // needs more than three rows for this: with last equal to 2, the map would hold a single entry.
  const std::size_t last = Table().size() - 1;
  const std::map<std::size_t, std::u16string> named = {{2, Other(Value(2))}, {last, Other(Value(last))}};
  // Taken before the import, as the expected values of the rows it does not name.
  std::vector<std::u16string> before;
  for (std::size_t row = 0; row < Table().size(); ++row) before.push_back(Value(row));
  xml::Document document = ExportWithOnly({2, last});
  for (const auto& [row, value] : named)
    document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[row].name + u"']//fdt:Display")
        .SetAttribute(u"string", value);
  document.SelectSingleNode(u"//DtmDevice").RemoveAttribute(u"fdt:tag");
  const std::u16string tagBefore = Core().Callback_GetTag();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.parameters->SetParameters(u"", document.Xml(), &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  const auto& repository = Core().GetPersistenceManager().Repository();
  for (std::size_t row = 0; row < Table().size(); ++row) {
    const auto found = named.find(row);
    const std::u16string expected = found != named.end() ? found->second : before[row];
    EXPECT_EQ(Value(row), expected) << Narrow(Table()[row].name);
    EXPECT_EQ(repository.GetValue(Table()[row].key).bstr(), expected) << Narrow(Table()[row].name);
  }
  EXPECT_EQ(Core().Callback_GetTag(), tagBefore);
}

// The suite runs once per family device. GoogleTest builds the test names from the device name, so
// these names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Devices, DataSet, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
