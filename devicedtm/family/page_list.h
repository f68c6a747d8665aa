// The page list of a device DTM: every request code it answers, written from the tables it runs (its
// page set, its data set and the codes the family core answers itself), so a frame can show a user
// the codes, what each attribute of a request holds and which parameter it reaches.
//
//   <PageList readValues='36' writeValues='36'>
//     <OnlineState code='90' reply='0'/>
//     <OfflineView code='91' reply='9100'/>
//     <OfflineSave code='92'><Value attribute='1' name='TargetDI1' bytes='1'/>...</OfflineSave>
//     <Upload reply='9100'/>
//     <Read code='1' name='ReadIdentification' reply='100' selector='6' first='1' last='3'>
//       <Select before='PHYTag' slot='1' index='9' value='01'/>  (a write just before that value's read)
//       <Value tag='PHYTag' slot='1' index='21'/>             (no slot: the selector's; no index: not read)
//     </Read>
//     <Read code='41' name='ReadParamValue' reply='4100' attributes='...'>...</Read>  (built per request)
//     <Write code='3' name='WriteAI' reply='0' skipNone='1'>
//       <Value attribute='2' slot='1' index='21' bytes='1' skipNone='1' when='3' equals='x' equal='1'/>
//       <Value attribute='1' index='26'><Block slot='1' bytes='5'/><Block slot='4'/>...</Value>
//     </Write>       (bytes: the length a value is checked against, per block where they differ; none
//                    where the DTM knows none)
//     <Write code='6' name='WriteTable' reply='0' attributes='...'/>                   (a sequence of its
//     own)
//   </PageList>
#pragma once

#include <string>

#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/page_set.h"

namespace family {

struct PageListSource {
  const pages::PageSet& pages;
  const std::vector<DataSetVariable>& dataSet;  // row 0 PVTypeTRD
  std::size_t readRequestValues;
  std::size_t writeRequestValues;
  std::size_t offlineSaveValues;
};

std::u16string PageListDocument(const PageListSource& source);

}  // namespace family
