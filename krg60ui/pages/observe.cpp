// The observe page frmTRDView: live values of the ten AI and two AO blocks, read every five
// seconds while a tab shows (answers 2500..3400, 4200, 4300). Read-only: labels only.
#include "com/text.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/status.h"
#include "krg60ui/codecs/units.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// Hidden fields the codecs write into before a label takes their text.
constexpr int kValueField = 34;
// One scaling call yields two texts, so the upper limit needs a field of its own beside
// kValueField.
constexpr int kUpperField = 35;

// Holds the label names of one block. An empty name means the block has no such label: the
// readback pair is set for renderers 9 and 10 alone.
struct ViewLabels {
  std::u16string pvValue, pvStatus, pvUpper, pvLower, pvUnit, outValue, outStatus, outUpper, outLower,
      outUnit, readbackValue, readbackStatus;
};

// Renderer n (1..12): 1..8 the AI 1..8 tabs, 9 and 10 the AO tabs, 11 and 12 the AI 9 and AI10 tabs.
ViewLabels LabelsOf(int n) {
  static constexpr int kOutLowerIndex[10] = {44, 60, 67, 6, 76, 85, 92, 99, 105, 51};
  // Renderer 4 gets the suffix 4, while 11 and 12 get (0) and (1). The lower output label of
  // renderers 1..10 then leaves this pattern: renderer 4 takes kOutLowerIndex[3], which gives
  // lbArray(6).
  const std::u16string suffix = n <= 10 ? com::FormatDecimal(n) : u"(" + com::FormatDecimal(n - 11) + u")";
  ViewLabels labels{u"lbPVValueTrd" + suffix,
                    u"lbPVStatusTrd" + suffix,
                    u"lbPVEU100Trd" + suffix,
                    u"lbPVEU0Trd" + suffix,
                    u"lbPVEUUnitTrd" + suffix,
                    u"lbOutValueTrd" + suffix,
                    u"lbOutStatusTrd" + suffix,
                    u"lbOutEU100Trd" + suffix,
                    u"lbOutEU0Trd" + suffix,
                    u"lbOutEUUnitTrd" + suffix,
                    {},
                    {}};
  if (n == 1) labels.outUpper = u"lbArray(58)";
  if (n <= 10) labels.outLower = u"lbArray(" + com::FormatDecimal(kOutLowerIndex[n - 1]) + u")";
  if (n == 9) labels.readbackValue = u"ReadbackValueTrd9", labels.readbackStatus = u"ReadbackstatusTrd9";
  if (n == 10) labels.readbackValue = u"ReadbackValueTrd10", labels.readbackStatus = u"ReadbackStatusTrd10";
  return labels;
}

// The tab of renderer n.
int TabOf(int n) {
  // The AO tabs stand after all the AI tabs: renderers 1..8 give tabs 0..7, 11 and 12 give 8 and
  // 9, and 9 and 10 give 10 and 11.
  return n <= 8 ? n - 1 : n <= 10 ? n + 1 : n - 3;
}

// The status label shows the quality only.
std::u16string Quality(std::int32_t status) {
  // The quality sits in the top two bits of the status byte, so the lower six do not matter here:
  // 75 reads as Uncertain and 128 as Good (NC).
  return status < 64 ? u"Bad" : status < 128 ? u"Uncertain" : status < 192 ? u"Good (NC)" : u"Good (C)";
}

}  // namespace

void BuildObserve(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabTRDView");
  control.AddTxt(tabs.Page(0), kValueField, false).SetVisible(false);
  control.AddTxt(tabs.Page(0), kUpperField, false).SetVisible(false);
  for (int n = 1; n <= 12; ++n) {
    const ViewLabels labels = LabelsOf(n);
    ui::Panel& page = tabs.Page(TabOf(n));
    // ShowTrdView takes its names from LabelsOf too, so a label renamed there stays the same for
    // building and for showing.
    for (const std::u16string* name :
         {&labels.pvValue, &labels.pvStatus, &labels.pvUpper, &labels.pvLower, &labels.pvUnit,
          &labels.outValue, &labels.outStatus, &labels.outUpper, &labels.outLower, &labels.outUnit,
          &labels.readbackValue, &labels.readbackStatus})
      if (!name->empty()) control.AddCaption(page, *name);
  }
}

void ShowTrdView(UserCntrl& control, int n, const Reply& reply) {
  const ViewLabels labels = LabelsOf(n);
  ui::Edit& value = control.Txt(kValueField);
  ui::Edit& upper = control.Txt(kUpperField);
  std::int32_t status = 0;
  std::int32_t unit = 0;
  // Both lambdas write through the same hidden fields, so each copies its texts to the labels
  // before the next call overwrites them.
  const auto floatStatus = [&](const char16_t* tag, const std::u16string& valueLabel,
                               const std::u16string& statusLabel) {
    mFunctions::DisplayFloatStatus(reply.Value(tag), value, status);
    control.Caption(valueLabel).SetText(value.Text());
    control.Caption(statusLabel).SetText(Quality(status));
  };
  const auto scale = [&](const char16_t* tag, const std::u16string& upperLabel,
                         const std::u16string& lowerLabel, const std::u16string& unitLabel) {
    // The value field takes the lower limit here. The PV or output value it held is already on its
    // own label by then.
    mFunctions::DisplayScaling(reply.Value(tag), upper, value, unit);
    control.Caption(upperLabel).SetText(upper.Text());
    control.Caption(lowerLabel).SetText(value.Text());
    control.Caption(unitLabel).SetText(mAllUnits::UnitToText(unit));
  };
  const bool output = n == 9 || n == 10;
  floatStatus(u"PV", labels.pvValue, labels.pvStatus);
  scale(u"PVScale", labels.pvUpper, labels.pvLower, labels.pvUnit);
  floatStatus(output ? u"OutAO" : u"OutAI", labels.outValue, labels.outStatus);
  scale(output ? u"ScaleAO" : u"ScaleAI", labels.outUpper, labels.outLower, labels.outUnit);
  // The other blocks have empty readback names, for which BuildObserve made no captions, so this
  // step must stay limited to the AO blocks.
  if (output) floatStatus(u"ReadBackPos", labels.readbackValue, labels.readbackStatus);
}

}  // namespace krg60ui::pages
