// What makes a KSM pressure transmitter DTM one device rather than the other: its identity in the
// frame and its data set, its block layout and the courses of its whole-set transfers. The family core
// (ksm_core.h) and the page sources run on this description; KSM50PDTM and KSM51PDTM each give one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/device_core.h"
#include "devicedtm/family/whole_set_transfer.h"
#include "devicedtm/ksm/block_layout.h"
#include "devicedtm/ksm/ksm_description.h"

namespace ksm {

// Values a read request carries, and a write request.
inline constexpr std::size_t kReadRequestValues = 13;
inline constexpr std::size_t kWriteRequestValues = 22;

struct KsmDevice {
  // Identity, data set (row 0 PVTypeTRD, then the device variables in data-set order, each with its
  // address) and access lock, as the family's device core takes them.
  DeviceDtmIdentity dtm;
  std::u16string_view library;  // deliverable name, ProgID stem: "KSM50PDTM"
  std::u16string_view bitmap;   // GSD Bitmap_Device: "KSM50P"
  BlockLayout layout;
  // The whole-set transfer: one row per device variable in data-set order, with its progress
  // reports; the upload reads the rows in `uploadOrder` (row numbers), the download writes them in
  // data-set order.
  std::vector<family::TransferRow> transfer;
  std::vector<std::size_t> uploadOrder;
};

// What the two devices tell the frame differently; every other identity value is the family's.
struct KsmModel {
  std::u16string_view model;    // device type name, type check and initial tag: "KSM50-P"
  std::u16string_view dtmName;  // "KSM50-P DTM"
  std::u16string_view deviceDate;
  com::GUID classId;
  std::u16string_view controlProgId;
  std::u16string_view library;
  std::u16string_view bitmap;
  BlockLayout layout;
};

// A device with its model's identity and the family's values. The data set, the information
// template and the access lock are the DTM library's own functions: the logger finds the library by
// the data set's address, and each library keeps its own lock.
KsmDevice MakeKsmDevice(const KsmModel& model, const std::vector<DataSetVariable>& (*dataSet)(),
                        const std::u16string& (*informationTemplate)(), std::mutex& (*accessLock)());

// A transfer step named by its variable, with the progress reported around its access.
struct NamedStep {
  const char16_t* name;
  std::int8_t before = family::kNoReport;
  std::int8_t after = family::kNoReport;
};
// The transfer rows of the device's data set: the upload reads and the download writes the named
// variables in the order of its steps; the download's order must be the data set's.
void SetTransferCourses(KsmDevice& device, const std::vector<DataSetVariable>& dataSet,
                        const std::vector<NamedStep>& upload, const std::vector<NamedStep>& download);

// The KSM data set for a device: PVTypeTRD, then the shared variables the layout's device has, at the
// layout's slots.
std::vector<DataSetVariable> KsmDataSet(const BlockLayout& layout);

// The data set and the information template of a model, each a function of the model's own (one per
// model, and so one per DTM library).
template <const KsmModel& Model>
const std::vector<DataSetVariable>& ModelDataSet() {
  static const std::vector<DataSetVariable> table = KsmDataSet(Model.layout);
  return table;
}
template <const KsmModel& Model>
const std::u16string& ModelInformationTemplate() {
  static const std::u16string text = InformationTemplate(Model.model, Model.bitmap);
  return text;
}

// The device of a model with the library's access lock and its transfer courses.
template <const KsmModel& Model>
KsmDevice MakeModelDevice(std::mutex& (*accessLock)(), const std::vector<NamedStep>& upload,
                          const std::vector<NamedStep>& download) {
  KsmDevice device = MakeKsmDevice(Model, &ModelDataSet<Model>, &ModelInformationTemplate<Model>, accessLock);
  SetTransferCourses(device, ModelDataSet<Model>(), upload, download);
  return device;
}

}  // namespace ksm
