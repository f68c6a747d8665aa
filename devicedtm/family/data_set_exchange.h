// How a device DTM's data set meets the frame, the same for every device of the family: defaults of
// a new instance, export to and import from the FDT parameter document, and the offline view a
// control reads (code 91). Each device gives its own table and its variables in table order (row 0
// PVTypeTRD).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/data_set_variable.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/persistence/string_object.h"

namespace family {
class DataSetChanges;  // data_set_changes.h, which builds on the view below
}

struct DataSetView {
  const std::vector<DataSetVariable>& table;
  std::span<CStringObject> variables;  // one per table row, in table order
};

// Sets every default, registers each variable after the objects registered before, and copies each
// value into the repository under the variable's key.
void SetDataSetDefaults(const DataSetView& dataSet, CPersistenceManager& persistence);

// Writes the bus information and one exported variable per row, PVTypeTRD first. Everything is
// copied as one step under the data set's hold, as a save copies, and written after it: an
// upload's store or an import is never half in the document.
void ExportDataSet(const family::DataSetChanges& changes, const CMasterSlaveBusInfo& busInformation,
                   CDTMParameterDocumentImpl& document);

// Reads every variable the document holds, the tag and the bus information, and applies them only
// once all are read and checked (see data_set_values.h) and the bus address is usable, so a failed
// import changes nothing. A variable the document lacks, or gives as "None", keeps its value and its
// repository entry; a document without bus information keeps the bus address. A variable the
// import changes is marked as differing from the device. Values, tag and bus information change as
// one step under the data set's hold, and whatever changed stays dirty until a save holds it.
// Raises ComError{E_INVALIDARG} naming the unusable values.
// A bus address other than the DTM's own is put to `askAddress` (the channel the DTM is placed
// under): set by the channel, the import takes the rest of the bus information and leaves the address
// to the channel (a later move by the channel stands); refused, the DTM keeps its bus information
// whole and takes the rest. Answers why the address was kept; empty when it was taken or not given.
struct AddressAnswer {
  enum Kind {
    kTakeIt,        // no channel has a say, or this is the channel's own write
    kSetByChannel,  // the channel consented and set it
    kRefused,
  } kind = kTakeIt;
  std::u16string why;  // kRefused: the channel's words
};
using AddressRequest = std::function<AddressAnswer(std::uint8_t address)>;
std::u16string ImportDataSet(const family::DataSetChanges& changes, CDTMParameterDocumentImpl& document,
                             CStringObject& tag, CMasterSlaveBusInfo& busInformation,
                             const AddressRequest& askAddress = {});

// The ViewData of the device variables (every row but PVTypeTRD): tag = name, value = current text,
// modified = the row's entry of `modified` (one per table row; it differs from the device).
std::u16string OfflineViewDocument(const DataSetView& dataSet, const std::vector<bool>& modified);
