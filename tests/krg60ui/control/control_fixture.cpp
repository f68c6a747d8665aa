/*
 * Links a control to a recording DTM for the length of one test, passes answers to it and reads
 * back what it requested. Replies and requests are both XML with ControlData elements under
 * ViewData: a reply has one element for each tag, a request carries its values as numbered
 * attributes of one element. An answer takes the id of the read it belongs to before the control
 * sees it.
 */
#include "control_fixture.h"

#include <algorithm>

#include "com/text.h"
#include "xml/dom.h"

namespace krg60ui_test {

// A document that does not load gives an empty map.
std::map<std::u16string, std::u16string> AttributesOf(const std::u16string& document) {
  xml::Document doc;
  std::map<std::u16string, std::u16string> attributes;
  if (!doc.LoadXml(document)) return attributes;
  for (const auto& [name, value] : doc.SelectSingleNode(u"/ViewData/ControlData").Attributes())
    attributes[name] = value;
  return attributes;
}

std::u16string Reply(const TagValues& values) {
  xml::Document doc;
  xml::Node root = doc.CreateRoot(u"ViewData");
  for (const auto& [tag, value] : values) {
    xml::Node element = root.AppendElement(u"ControlData");
    element.SetAttribute(u"tag", tag);
    element.SetAttribute(u"value", value);
    element.SetAttribute(u"enabled", u"true");
    element.SetAttribute(u"modified", u"false");
  }
  return doc.Xml();
}

// Gives 8 * 4 + 2 * 2 = 36 values, and tests rely on their order: value i is Attribute i + 1 of a
// save. The scale of inputs 1 to 8 reads 850, -200, °C (03E9); that of 9 and 10 reads 20, 4, mA
// (04BB).
TagValues DefaultOffLineDataSet() {
  TagValues values;
  for (int k = 1; k <= 8; ++k) {
    const std::u16string n = com::FormatDecimal(k);
    values.push_back({u"SensorTypeTrd" + n, u"66"});
    values.push_back({u"SensorConnectionTrd" + n, u"02"});
    values.push_back({u"RJTypeTrd" + n, u"00"});
    values.push_back({u"ScaleOutTrd" + n, u"44548000C348000003E900"});
  }
  for (int k = 9; k <= 10; ++k) {
    values.push_back({u"MeasuredTypeTrd" + com::FormatDecimal(k), u"01"});
    values.push_back({u"ScaleOutTrd" + com::FormatDecimal(k), u"41A000004080000004BB00"});
  }
  return values;
}

ControlTest::ControlTest() : dtm(new RecordingDtm()), control(new krg60ui::UserCntrl()) {
  VARIANT_BOOL linked = VARIANT_FALSE;
  control->Init(u"invoke-1", dtm.get(), &linked);
  // ASSERT_EQ returns from its function and so cannot be used in a constructor.
  EXPECT_EQ(linked, VARIANT_TRUE);
}

// Runs before the members are destroyed, so the DTM and the clock still exist while the control
// lets go.
ControlTest::~ControlTest() {
  VARIANT_BOOL released = VARIANT_FALSE;
  control->PrepareToRelease(&released);
}

void ControlTest::Answer(long code, const std::u16string& text) {
  if (code == 0 && text.rfind(u"<DTMInfo state=", 0) == 0) dtm->stateNote = text;
  std::u16string answer = text;
  auto& waiting = dtm->pageReads;
  const auto read = std::find_if(waiting.begin(), waiting.end(),
                                 [code](const RecordingDtm::PageRead& r) { return r.answer == code; });
  if (read != waiting.end()) {
    const std::u16string named = WithRequestId(text, read->id);
    // If no id could be put in, the text goes out as it is; the read counts as answered either
    // way.
    if (!named.empty()) answer = named;
    waiting.erase(read);
  }
  control->UpdateUI(code, answer);
  Env().Pump();
}

std::vector<Request> ControlTest::PageRequests() const {
  std::vector<Request> requests;
  for (const Request& request : dtm->requests)
    if (request.code != u"90") requests.push_back(request);
  return requests;
}

std::u16string ControlTest::Attribute(const Request& request, int n) const {
  // Numbers start at 1; a missing attribute reads as empty text, which differs from the None of an
  // unused one.
  return AttributesOf(request.document)[u"Attribute" + com::FormatDecimal(n)];
}

}  // namespace krg60ui_test
