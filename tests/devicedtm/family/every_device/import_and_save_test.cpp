// What an import leaves a frame that saves whenever IsDirty says so: whatever the import changed (a
// value, the bus address, the tag) stays dirty until a save holds it, also when the import lands
// while another frame thread saves, so the project never keeps the data set from before it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/stored_data_set.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using krn::test::WaitUntil;

// The tag, the bus address and the variables' texts a stream holds.
struct StoredImport {
  std::u16string tag;
  std::u16string busAddress;
  std::vector<std::u16string> texts;  // one per table row
};

StoredImport ReadStoredImport(const std::vector<std::uint8_t>& bytes) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  com::StreamReader reader(*stream);
  stored_data_set::Contents contents = stored_data_set::ReadHead(reader);
  stored_data_set::ReadRest(reader, contents);
  StoredImport stored;
  if (contents.texts.size() < 2) {
    ADD_FAILURE() << contents.texts.size() << " objects stored";
    return stored;
  }
  stored.tag = contents.texts[0];
  CMasterSlaveBusInfo busInformation;
  busInformation.Parse(contents.texts[1]);
  stored.busAddress = busInformation.GetBusAddressText();
  stored.texts.assign(contents.texts.begin() + 2, contents.texts.end());
  return stored;
}

class ImportAndSave : public EveryDevice {
 protected:
  static void SetBusAddress(xml::Document& document, const std::u16string& address) {
    document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", address);
  }
  VARIANT_BOOL ImportDocument(const xml::Document& document) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(dtm_.parameters->SetParameters(u"", document.Xml(), &ok), S_OK);
    return ok;
  }
  // An offline save that gives row 1 `text`: the data set becomes validModified.
  void SaveOfflineFirst(const std::u16string& text) {
    std::vector<std::u16string> values;
    for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
    values[0] = text;
    ASSERT_EQ(Write(u"92", values), S_OK);
  }
  // Another text of row 1's length.
  std::u16string OtherThanFirst() {
    const std::u16string held = Value(1);
    return std::u16string(held.size(), held[0] == u'C' ? u'D' : u'C');
  }
};

// The frame saves, then imports its own export with every variable left out and a new bus address,
// a new tag or both: what the import changed makes the data set dirty, the next save holds it, and a
// new instance loaded from that save has it.
TEST_P(ImportAndSave, AnImportThatChangesOnlyTheBusAddressOrTagLeavesTheDataSetDirtyUntilSaved) {
  struct Case {
    const char* name;
    const char16_t* busAddress;  // null: as exported
    const char16_t* tag;         // null: as exported
  };
  const Case cases[] = {{"bus address", u"21", nullptr},
                        {"tag", nullptr, u"Imported"},
                        {"bus address and tag", u"22", u"Both"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveOfflineFirst(OtherThanFirst());
    SaveProject();
    ASSERT_EQ(dtm_.persist->IsDirty(), S_FALSE);
    const std::u16string tagBefore = Core().Callback_GetTag();
    const std::u16string addressBefore = Core().BusInformation().GetBusAddressText();
    xml::Document document = ExportWithOnly({});
    if (c.busAddress) SetBusAddress(document, c.busAddress);
    if (c.tag) document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", c.tag);
    ASSERT_NE(ImportDocument(document), VARIANT_FALSE);
    const std::u16string address = c.busAddress ? c.busAddress : addressBefore;
    const std::u16string tag = c.tag ? c.tag : tagBefore;
    EXPECT_EQ(Core().BusInformation().GetBusAddressText(), address);
    EXPECT_EQ(Core().Callback_GetTag(), tag);

    EXPECT_EQ(dtm_.persist->IsDirty(), S_OK) << "a frame that saves dirty DTMs would not store the import";
    const std::vector<std::uint8_t> bytes = Save(dtm_);
    EXPECT_EQ(dtm_.persist->IsDirty(), S_FALSE);
    const StoredImport stored = ReadStoredImport(bytes);
    EXPECT_EQ(stored.busAddress, address);
    EXPECT_EQ(stored.tag, tag);

    AnyDtm restored = GetParam().create();
    ASSERT_TRUE(restored);
    auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
    ASSERT_EQ(restored.persist->Load(stream.get()), S_OK);
    EXPECT_EQ(restored.core->BusInformation().GetBusAddressText(), address);
    EXPECT_EQ(restored.core->Callback_GetTag(), tag);
    VARIANT_BOOL ok = VARIANT_FALSE;
    restored.dtm->PrepareToRelease(&ok);
  }
}

// A document without a tag keeps the DTM's tag, as it keeps every variable it leaves out; one with an
// empty tag gives the DTM that empty tag.
TEST_P(ImportAndSave, AnImportWithoutATagKeepsTheTag) {
  xml::Document document = ExportWithOnly({});
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Kept");
  ASSERT_NE(ImportDocument(document), VARIANT_FALSE);
  ASSERT_EQ(Core().Callback_GetTag(), u"Kept");

  document.SelectSingleNode(u"//DtmDevice").RemoveAttribute(u"fdt:tag");
  SetBusAddress(document, u"23");
  ASSERT_NE(ImportDocument(document), VARIANT_FALSE);
  EXPECT_EQ(Core().Callback_GetTag(), u"Kept");
  EXPECT_EQ(ReadStoredImport(Save(dtm_)).tag, u"Kept");

  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"");
  ASSERT_NE(ImportDocument(document), VARIANT_FALSE);
  EXPECT_EQ(Core().Callback_GetTag(), u"");
}

// One frame thread saves whenever IsDirty says so while another imports a new value of row 1 and a
// new bus address, with a long master configuration part (a slow import). Once the DTM is clean
// after each import, the last stream holds what it imported.
TEST_P(ImportAndSave, AFrameThatSavesWhateverIsDirtyKeepsEveryImportedValueAndBusAddress) {
  constexpr int kRounds = 100;
  const std::u16string firstBefore = Value(1);
  const std::u16string firstOther = OtherThanFirst();
  xml::Document document = ExportWithOnly({1});
  document.SelectSingleNode(u"//MasterSlaveBus")
      .SetAttribute(u"busMasterConfigurationPart", std::u16string(8000, u'A'));
  xml::Node first = document.SelectSingleNode(u"//fdt:DtmVariable/fdt:Value/fdt:Display");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::u16string address = round % 2 == 0 ? u"21" : u"22";
    const std::u16string text = round % 2 == 0 ? firstOther : firstBefore;
    SetBusAddress(document, address);
    first.SetAttribute(u"string", text);

    std::atomic<bool> stop{false};
    std::mutex lastMutex;
    std::vector<std::uint8_t> last;
    std::thread saver([&] {
      while (!stop) {
        if (dtm_.persist->IsDirty() != S_OK) continue;
        auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
        if (dtm_.persist->Save(stream.get(), true) != S_OK) continue;
        const std::lock_guard lock(lastMutex);
        last = stream->bytes();
      }
    });
    const VARIANT_BOOL ok = ImportDocument(document);
    const bool clean =
        WaitUntil([&] { return dtm_.persist->IsDirty() == S_FALSE; }, std::chrono::seconds(60));
    stop = true;
    saver.join();
    ASSERT_NE(ok, VARIANT_FALSE);
    ASSERT_TRUE(clean) << "the saver never caught up";
    ASSERT_FALSE(last.empty());
    const StoredImport stored = ReadStoredImport(last);
    ASSERT_EQ(stored.busAddress, address) << "the DTM says it is clean without the imported address";
    ASSERT_GT(stored.texts.size(), 1u);
    ASSERT_EQ(stored.texts[1], text);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ImportAndSave, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
