// The FDT parameter document a frame imports into KRN40DTM: an import that is refused changes
// nothing; one that is taken exports again to a document that imports to the same data set.
#include "fuzz/targets/fuzz_targets.h"
#include "robustness/support/krn40_device.h"

namespace krn::fuzz {

void ParameterImport(Input input) {
  const std::u16string document = Text(input);
  robustness::Krn40Instance instance;
  const auto before = instance.Values();
  VARIANT_BOOL ok = VARIANT_FALSE;
  const HRESULT hr = instance.Dtm().SetParameters(u"", document, &ok);
  const auto after = instance.Values();
  if ((FAILED(hr) || !ok)) {
    if (after != before) Broken("a refused import changed the data set");
    return;
  }
  std::u16string exported;
  if (instance.Dtm().GetParameters(u"", &exported) != S_OK) Broken("an imported data set does not export");
  robustness::Krn40Instance again;
  if (again.Dtm().SetParameters(u"", exported, &ok) != S_OK || !ok) Broken("an export does not import");
  if (again.Values() != after) Broken("export and import changed the data set");
}

}  // namespace krn::fuzz
