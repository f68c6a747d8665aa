/*
 * Helpers for device DTM tests: they build the texts sent to a DTM, take its replies apart,
 * compare its variables with a simulated device, and reduce a call log to the calls a test cares
 * about. The progress frame ties each progress report to the number of bus accesses logged so far,
 * so a test can tell where in a transfer it came.
 */
#include "support/device_dtm_helpers.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "dtmbase/persistence/device_type.h"
#include "xml/dom.h"

namespace krn::test {

std::u16string DeviceTypeText(const std::u16string& name, const std::u16string& date) {
  CDeviceType deviceType;
  // A minimal document is loaded first, and the version details are then set on it before it is
  // written out.
  deviceType.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/>"
      u"</fdt:DtmDeviceType>");
  deviceType.SetVersionInfo(name, u"Korlen", u"1.00", date);
  return deviceType.WriteToXML();
}

void ExpectDataSetLengths(const std::vector<DataSetVariable>& table, const sim::DeviceProfile& profile) {
  const sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(profile);
  for (const DataSetVariable& variable : table) {
    SCOPED_TRACE(Narrow(variable.name));
    EXPECT_GT(variable.bytes, 0u);
    // Two hex digits make a byte, so a 4-byte variable needs a default of 8 characters.
    EXPECT_EQ(variable.defaultValue.size(), 2 * variable.bytes);
    // A variable without an address has no parameter on the device to compare with.
    if (!variable.address) continue;
    const auto value = device.Value(variable.address->slot, variable.address->index);
    // A missing parameter ends this function, so the variables after it go unchecked, but the
    // calling test goes on.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->size(), variable.bytes);
  }
}

// Repeats or cuts the text to the wanted number of bytes: "0A1B" gives "0A1B0A" for three bytes
// and "0A" for one. The text must have an even number of digits, or the pairs shift when it wraps
// round. Empty text gives an empty result, and testing for it first also keeps the modulo from
// dividing by zero.
std::u16string FitHex(std::u16string_view text, std::size_t bytes) {
  std::u16string fitted;
  for (std::size_t k = 0; !text.empty() && fitted.size() < 2 * bytes; k = (k + 2) % text.size())
    fitted += text.substr(k, 2);
  return fitted;
}

// Attributes count from 1. One value "A" with a count of 2 gives Attribute1='A' and
// Attribute2='None'; values beyond the count are dropped. They go in unescaped, so they must hold
// no quote or markup.
std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count) {
  std::u16string attributes;
  for (std::size_t k = 1; k <= count; ++k)
    attributes += u" Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k)) + u"='" +
                  (k <= values.size() ? values[k - 1] : u"None") + u"'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

// GoogleTest finds this by argument-dependent lookup and uses it to print elements in failure
// messages.
void PrintTo(const TagValue& element, std::ostream* out) {
  *out << Narrow(element.tag) << "=" << Narrow(element.value);
}

std::vector<TagValue> ReplyElements(const std::u16string& document,
                                    const std::set<std::u16string>& modified) {
  xml::Document reply;
  if (!reply.LoadXml(document)) {
    ADD_FAILURE() << "not XML: " << Narrow(document);
    return {};
  }
  std::vector<TagValue> elements;
  for (const xml::Node& element : reply.SelectNodes(u"/ViewData/ControlData")) {
    std::vector<std::u16string> names;
    for (const auto& attribute : element.Attributes()) names.push_back(attribute.first);
    // Comparing the whole list of names also fixes the attributes' order and rules out extra ones.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"tag", u"value", u"enabled", u"modified"}))
        << Narrow(document);
    EXPECT_EQ(element.GetAttribute(u"enabled"), u"1");
    // A missing tag becomes "?", so it shows up as a mismatch in the caller's comparison.
    const std::u16string tag = element.GetAttribute(u"tag").value_or(u"?");
    EXPECT_EQ(element.GetAttribute(u"modified"), std::u16string(modified.contains(tag) ? u"1" : u"0"))
        << Narrow(tag);
    elements.push_back(
        {element.GetAttribute(u"tag").value_or(u"?"), element.GetAttribute(u"value").value_or(u"?")});
  }
  return elements;
}

HRESULT ProgressPlacingFrame::OnProgress(const std::u16string& systemTag, const std::u16string& title,
                                         short percent, VARIANT_BOOL show) {
  {
    // The lock ends before the base class is called, so whatever that call runs can ask for
    // Reports without a deadlock.
    std::lock_guard lock(mutex_);
    reports_.push_back({percent, bus_.AccessLog(address_).size()});
  }
  return RecordingFrame::OnProgress(systemTag, title, percent, show);
}

std::vector<ProgressReport> ProgressPlacingFrame::Reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::vector<std::vector<std::u16string>> CallArguments(const CallLog& log, const std::string& method) {
  std::vector<std::vector<std::u16string>> arguments;
  for (const RecordedCall& call : log.CallsOf(method)) arguments.push_back(call.args);
  return arguments;
}

// Keeps the order of dialogs, errors and the finishing call, and drops the rest, such as progress.
std::vector<std::string> OutcomeCalls(const CallLog& log, const std::string& finishedMethod) {
  std::vector<std::string> calls;
  for (const RecordedCall& call : log.Calls())
    if (call.method == "OnErrorMessage" || call.method == "UserDialog" || call.method == finishedMethod)
      calls.push_back(call.method);
  return calls;
}

bool WaitForTransferEnd(const CallLog& log, const std::string& method, std::size_t count, std::mutex& lock) {
  // The finishing call may be logged while the worker still holds its lock, so seeing it is not
  // enough; the second wait polls until the lock is free. The calling thread must not hold that
  // lock itself.
  if (!log.WaitFor(method, count)) return false;
  return WaitUntil([&] {
    if (!lock.try_lock()) return false;
    lock.unlock();
    return true;
  });
}

}  // namespace krn::test
