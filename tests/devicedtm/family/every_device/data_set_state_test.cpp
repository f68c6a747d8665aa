// Whether the data set of every device says that it differs from the device: an offline change (an
// offline save, an import) that changes a value marks it in the offline view and makes the data set
// modified until a transfer makes the two equal again; a download sends the values as they stood
// when it began, and a change made meanwhile leaves the data set modified.
#include "dtmbase/persistence/data_set_state.h"

#include <atomic>
#include <set>

#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using krn::test::ReplyElements;

class DataSetState : public EveryDevice {
 protected:
  std::uint32_t State() { return Core().GetPersistenceManager().GetDataSetState(); }

  // The values of an offline save that gives every variable it takes its text, row 1 `first`.
  std::vector<std::u16string> SaveValues(const std::u16string& first) {
    std::vector<std::u16string> values;
    for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
    values[0] = first;
    return values;
  }
  // Another value of row 1's length.
  std::u16string OtherFirst() {
    const std::u16string held = Value(1);
    return std::u16string(held.size(), held[0] == u'A' ? u'B' : u'A');
  }

  // The offline view (read 91) must mark exactly the variables named.
  void ExpectMarked(const std::set<std::u16string>& names) {
    ASSERT_EQ(Read(u"91"), S_OK);
    const auto replies = Replies();
    ASSERT_FALSE(replies.empty());
    ASSERT_EQ(replies.back().first, 9100);
    EXPECT_EQ(ReplyElements(replies.back().second, names).size(), Table().size() - 1);
  }

  std::u16string DeviceHolds(std::size_t row) {
    const Dpv1Address& address = *Table()[row].address;
    return com::BytesToHex(bus_.Value(kAddress, address.slot, address.index).value_or(com::Bytes{}));
  }
};

TEST_P(DataSetState, AnOfflineSaveThatChangesAValueMarksItAndTheDataSetUntilADownloadSendsIt) {
  Connect();
  Run(false, u"first");
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  // A save of the texts held changes nothing.
  ASSERT_EQ(Write(u"92", SaveValues(Value(1))), S_OK);
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  ExpectMarked({});

  const std::u16string changed = OtherFirst();
  ASSERT_EQ(Write(u"92", SaveValues(changed)), S_OK);
  EXPECT_EQ(State(), kDataSetValidModified);
  ExpectMarked({Table()[1].name});
  EXPECT_NE(DeviceHolds(1), changed);

  Run(false, u"second", 2);
  EXPECT_EQ(DeviceHolds(1), changed);
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  ExpectMarked({});
}

TEST_P(DataSetState, AnImportThatChangesAValueMarksItUntilAnUploadTakesTheDevicesValue) {
  Connect();
  Run(true, u"first");
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  std::u16string exported;
  ASSERT_EQ(dtm_.parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  const std::u16string changed = OtherFirst();
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[1].name + u"']//fdt:Display")
      .SetAttribute(u"string", changed);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.parameters->SetParameters(u"", document.Xml(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(State(), kDataSetValidModified);
  ExpectMarked({Table()[1].name});

  Run(true, u"second", 2);
  EXPECT_EQ(Value(1), DeviceHolds(1));
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  ExpectMarked({});
}

// Hex text names bytes, whatever the letter case: after a download the same bytes typed in lower
// case, saved offline or imported, change nothing the device would not give back, mark nothing and
// leave nothing for the frame to save; another value typed in lower case is kept as the device gives
// it back.
TEST_P(DataSetState, TheSameBytesInLowerCaseAreNoChange) {
  const auto lower = [](std::u16string text) {
    for (char16_t& c : text)
      if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
  };
  Connect();
  const std::u16string upper = OtherFirst();  // letters only
  ASSERT_EQ(Write(u"92", SaveValues(upper)), S_OK);
  Run(false, u"first");
  ASSERT_EQ(DeviceHolds(1), upper);
  ASSERT_EQ(State(), kDataSetAllDataLoaded);
  SaveProject();
  const krn::test::DataSetSnapshot saved = Snapshot();

  // The same bytes in any letter case are taken and change nothing; a text around them or beyond
  // them names other bytes, or none, and is refused whatever its case.
  const std::u16string over = upper + u"AB";
  std::u16string mixed = upper;
  for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = lower(mixed.substr(i, 1))[0];
  const std::pair<std::u16string, bool> forms[] = {{lower(upper), true},  {mixed, true},
                                                   {u" " + upper, false}, {upper + u" ", false},
                                                   {lower(over), false},  {lower(upper).substr(1), false}};
  for (const bool import : {false, true}) {
    for (const auto& [text, taken] : forms) {
      SCOPED_TRACE(com::ToUtf8((import ? u"import '" : u"offline save '") + text + u"'"));
      bool accepted = false;
      if (import) {
        xml::Document document = ExportWithOnly({1});
        document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[1].name + u"']//fdt:Display")
            .SetAttribute(u"string", text);
        VARIANT_BOOL ok = VARIANT_FALSE;
        accepted = SUCCEEDED(dtm_.parameters->SetParameters(u"", document.Xml(), &ok)) && ok != VARIANT_FALSE;
      } else {
        accepted = SUCCEEDED(Write(u"92", SaveValues(text)));
      }
      EXPECT_EQ(accepted, taken);
      EXPECT_EQ(Value(1), upper);
      ExpectMarked({});
      if (import) continue;  // an import answered true leaves the data set validModified
      EXPECT_EQ(State(), kDataSetAllDataLoaded);
      EXPECT_EQ(dtm_.persist->IsDirty(), S_FALSE) << "the frame would save an unchanged data set";
      EXPECT_EQ(Snapshot().stream, saved.stream);
    }
  }

  // Another value typed in lower case is stored as the device gives it back.
  const std::u16string other(upper.size(), upper[0] == u'A' ? u'C' : u'A');
  ASSERT_EQ(Write(u"92", SaveValues(lower(other))), S_OK);
  EXPECT_EQ(Value(1), other);
  EXPECT_EQ(State(), kDataSetValidModified);
  ExpectMarked({Table()[1].name});
  Run(false, u"second", 2);
  EXPECT_EQ(DeviceHolds(1), other);
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
  ExpectMarked({});
}

// The marks are part of the data set: a saved project keeps them.
TEST_P(DataSetState, TheMarksSurviveSaveAndLoad) {
  ASSERT_EQ(Write(u"92", SaveValues(OtherFirst())), S_OK);
  const auto bytes = Save(dtm_);
  AnyDtm restored = GetParam().create();
  ASSERT_TRUE(restored);
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  ASSERT_EQ(restored.persist->Load(stream.get()), S_OK);
  EXPECT_EQ(restored.core->GetPersistenceManager().GetDataSetState(), kDataSetValidModified);
  std::vector<bool> expected(Table().size(), false);
  expected[1] = true;
  EXPECT_EQ(restored.core->Changes().Marks(), expected);
  VARIANT_BOOL ok = VARIANT_FALSE;
  restored.dtm->PrepareToRelease(&ok);
}

// A save made while a download runs does not reach the device by it: the download sends what it
// began with, and the data set stays modified with the saved value marked.
TEST_P(DataSetState, ASaveDuringADownloadIsNotSentAndLeavesTheDataSetModified) {
  Connect();
  const std::u16string before = Value(1);
  const std::u16string changed = OtherFirst();
  const std::vector<std::u16string> values = SaveValues(changed);
  std::atomic<bool> saved{false};
  frame_->OnCall("OnProgress", [&] {
    if (saved.exchange(true)) return;
    std::u16string reply;
    EXPECT_EQ(dtm_.ui->RequestWrite(u"92", krn::test::RequestDocument(values, Identity().writeRequestValues),
                                    &reply),
              S_OK);
  });
  Run(false, u"during");
  frame_->OnCall("OnProgress", nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ(Value(1), changed);
  EXPECT_EQ(DeviceHolds(1), before);
  EXPECT_EQ(State(), kDataSetValidModified);
  ExpectMarked({Table()[1].name});

  Run(false, u"after", 2);
  EXPECT_EQ(DeviceHolds(1), changed);
  EXPECT_EQ(State(), kDataSetAllDataLoaded);
}

INSTANTIATE_TEST_SUITE_P(Devices, DataSetState, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
