// The data-set stream a frame hands to IPersistStreamInit Load of a new KRN40DTM instance: a stream
// that loads saves again to one that loads to the same data set, and a refused one leaves either
// nothing or the defaults of a new data set.
#include <vector>

#include "com/stream.h"
#include "devicedtm/krn40/data_set.h"
#include "fuzz/targets/fuzz_targets.h"
#include "robustness/support/krn40_device.h"

namespace krn::fuzz {

namespace {

HRESULT Load(robustness::Krn40Instance& instance, std::vector<std::uint8_t> bytes) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(std::move(bytes)));
  return static_cast<fdt::IPersistStreamInit&>(instance.Dtm()).Load(stream.get());
}

}  // namespace

void StoredStream(Input input) {
  robustness::Krn40Instance instance(false);
  if (FAILED(Load(instance, {input.begin(), input.end()}))) {
    const auto& table = krn40::DataSetTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
      const std::u16string value = instance.Core().DataSetVariable(row).GetValue();
      if (!value.empty() && value != table[row].defaultValue) Broken("a refused stream left a value behind");
    }
    return;
  }
  instance.Configure();
  const auto loaded = instance.Values();
  auto saved = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  if (static_cast<fdt::IPersistStreamInit&>(instance.Dtm()).Save(saved.get(), true) != S_OK)
    Broken("a loaded data set does not save");
  robustness::Krn40Instance again(false);
  if (Load(again, saved->bytes()) != S_OK) Broken("a saved data set does not load");
  again.Configure();
  if (again.Values() != loaded) Broken("save and load changed the data set");
}

}  // namespace krn::fuzz
