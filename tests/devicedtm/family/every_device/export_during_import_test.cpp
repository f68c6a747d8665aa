// Exports (GetParameters) made by frame threads while others export or import: each answer is a
// whole parameter document, and its tag, bus address and variables are those of one moment, never
// the tag from before an import beside the values it brought.
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "every_device/any_device.h"
#include "xml/dom.h"

namespace family::test {
namespace {

// What an exported document says of the tag, the bus address and data-set row 1.
using ExportedMoment = std::tuple<std::u16string, std::u16string, std::u16string>;

class ExportDuringImport : public EveryDevice {
 protected:
  static constexpr int kExports = 150;

  // The moment a document holds; none when it is no whole parameter document.
  std::optional<ExportedMoment> MomentOf(const std::u16string& exported) {
    xml::Document document;
    if (!document.LoadXml(exported)) return std::nullopt;
    if (document.SelectNodes(u"//fdt:DtmVariable").size() != Table().size()) return std::nullopt;
    const xml::Node tag = document.SelectSingleNode(u"//DtmDevice/@fdt:tag");
    const xml::Node address = document.SelectSingleNode(u"//MasterSlaveBus/@busAddress");
    const xml::Node first = document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[1].name +
                                                      u"']/fdt:Value/fdt:Display/@string");
    if (!tag || !address || !first) return std::nullopt;
    return ExportedMoment{tag.Text(), address.Text(), first.Text()};
  }
  // Another text of row 1's length.
  std::u16string OtherFirst() {
    const std::u16string held = Value(1);
    return std::u16string(held.size(), held[0] == u'E' ? u'F' : u'E');
  }
};

// Two frame threads export at once: the instance fills its one parameter document for one at a time,
// so each answer is a whole document.
TEST_P(ExportDuringImport, TwoFrameThreadsExportingAtOnceEachGetAWholeDocument) {
  const ExportedMoment held{Core().Callback_GetTag(), Core().BusInformation().GetBusAddressText(), Value(1)};
  std::atomic<int> broken{0};
  const auto exporter = [&] {
    for (int n = 0; n < kExports; ++n) {
      std::u16string exported;
      const HRESULT hr = dtm_.parameters->GetParameters(u"", &exported);
      if (hr != S_OK || MomentOf(exported) != held) ++broken;
    }
  };
  std::thread first(exporter), second(exporter);
  first.join();
  second.join();
  EXPECT_EQ(broken.load(), 0) << "of " << 2 * kExports << " exports";
}

// One frame thread imports two documents in turn, each with its own tag, bus address and value of
// row 1, while another exports: every export holds the three of one import (or of before the first).
TEST_P(ExportDuringImport, AnExportDuringImportsHoldsTheTagAndValuesOfOneMoment) {
  const std::u16string texts[] = {Value(1), OtherFirst()};
  const std::u16string tags[] = {u"Imported1", u"Imported2"};
  const std::u16string addresses[] = {u"21", u"22"};
  std::set<ExportedMoment> moments{
      {Core().Callback_GetTag(), Core().BusInformation().GetBusAddressText(), Value(1)}};
  std::vector<std::u16string> documents;
  for (int k = 0; k < 2; ++k) {
    xml::Document document = ExportWithOnly({1});
    document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", tags[k]);
    document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", addresses[k]);
    document.SelectSingleNode(u"//fdt:DtmVariable/fdt:Value/fdt:Display").SetAttribute(u"string", texts[k]);
    documents.push_back(document.Xml());
    moments.insert({tags[k], addresses[k], texts[k]});
  }

  std::atomic<bool> stop{false};
  std::atomic<int> exports{0};
  std::vector<ExportedMoment> mixed;
  std::thread exporter([&] {
    while (!stop) {
      std::u16string exported;
      if (dtm_.parameters->GetParameters(u"", &exported) != S_OK) continue;
      const std::optional<ExportedMoment> moment = MomentOf(exported);
      if (!moment || !moments.contains(*moment)) mixed.push_back(moment.value_or(ExportedMoment{}));
      ++exports;
    }
  });
  for (int n = 0; n < 2 * kExports; ++n) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(dtm_.parameters->SetParameters(u"", documents[n % 2], &ok), S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
  }
  stop = true;
  exporter.join();
  EXPECT_TRUE(mixed.empty()) << mixed.size() << " of " << exports << " exports mix two moments";
}

INSTANTIATE_TEST_SUITE_P(Devices, ExportDuringImport, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
