/*
 * Builds the tables that describe the analog input and output block pages: for each page its code,
 * handler name, block selector and the parameters it reads or writes, in order. The functions only
 * return rows and touch no device; the caller supplies the block slots, which end up in each
 * page's selector. Read and write codes are numbered separately, so code 3 is the basic settings
 * page when read and the limits page when written.
 */
#include "devicedtm/family/block_pages.h"

namespace family::pages {

// In all five pages the first request attribute names the block. The basic settings page spells
// out its reply because the order differs from the reads: each number is a position in the read
// list counted from 0, so AIDamping with 4 takes the last read, {S, 32}.
std::vector<ReadPage> AnalogInputBlockReadPages(BlockSlots ai) {
  const Selector block = ai.NamedBy(1);
  return {
      // The output scale is read before the damping and answered after it.
      {.code = 3,
       .handler = "ReadAIBasicSettings",
       .selector = block,
       .reads = {{S, 21}, {S, 22}, {S, 30}, {S, 28}, {S, 32}},
       .reply =
           {{u"AITarget", 0}, {u"AIActual", 1}, {u"AIChannel", 2}, {u"AIDamping", 4}, {u"AIScaleOutput", 3}}},
      InReadOrder(4, "ReadAILimits", block,
                  {{S, 37, u"AIUpperLimAlarm"},
                   {S, 39, u"AIUpperLimWarning"},
                   {S, 43, u"AILowerLimAlarm"},
                   {S, 41, u"AILowerLimWarning"},
                   {S, 35, u"AILimHysteresis"},
                   {S, 28, u"AIUnit"},
                   {S, 23, u"AICurrAlarm"}}),
      InReadOrder(5, "ReadAIFailSafe", block,
                  {{S, 28, u"AIUnit"}, {S, 33, u"AIFailSafeType"}, {S, 34, u"AIFailSafeValue"}}),
      InReadOrder(6, "ReadAISimulate", block, {{S, 50, u"AISimulate"}}),
      InReadOrder(7, "ReadAIModeBlock", block,
                  {{S, 21, u"AITarget"}, {S, 22, u"AIActual"}, {S, 26, u"AIOutput"}, {S, 23, u"AIAlarm"}}),
  };
}

// As with the analog input pages, request attribute 1 names the block on every page.
std::vector<ReadPage> AnalogOutputBlockReadPages(BlockSlots ao) {
  const Selector block = ao.NamedBy(1);
  return {
      InReadOrder(8, "ReadAOScale", block, {{S, 27, u"PVScale"}, {S, 54, u"OutScale"}}),
      InReadOrder(9, "ReadAOModeBlock", block,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 53, u"OutputMan"}}),
      // The fail-safe time is read last although its index is the lowest.
      InReadOrder(10, "ReadAOFailSafe", block,
                  {{S, 40, u"FailSafeType"}, {S, 41, u"FailSafeValue"}, {S, 39, u"FailSafeTime"}}),
      InReadOrder(11, "ReadAOReadback", block,
                  {{S, 28, u"ReadBackPos"}, {S, 47, u"DiscreteValve"}, {S, 48, u"SetpointDeviation"}}),
      InReadOrder(12, "ReadAOSimulate", block, {{S, 51, u"AOSimulate"}}),
      InReadOrder(13, "ReadAOSetpointOperator", block,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 25, u"SetpointOperator"}}),
      InReadOrder(14, "ReadAORemoteStation", block,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 30, u"SetpointRemoteStation"},
                   {S, 43, u"RcasOutToRemoteStation"}}),
  };
}

// The block attribute follows the values: four basic settings put it in attribute 5, five limits
// in attribute 6. Adding or removing a value therefore means changing NamedBy as well. The basic
// settings go in the order of the read page's reply, without the actual mode.
std::vector<WritePage> AnalogInputBlockWritePages(BlockSlots ai, Selector modeBlock) {
  return {
      {2, "WriteAIBasicSettings", ai.NamedBy(5), false,
       InAttributeOrder({{S, 21}, {S, 30}, {S, 32}, {S, 28}})},
      // Each side's alarm limit goes before its warning limit.
      {3, "WriteAILimits", ai.NamedBy(6), false,
       InAttributeOrder({{S, 37}, {S, 39}, {S, 43}, {S, 41}, {S, 35}})},
      {4, "WriteAIFailSafe", ai.NamedBy(3), false, InAttributeOrder({{S, 33}, {S, 34}})},
      {5, "WriteAISimulate", ai.NamedBy(2), false, InAttributeOrder({{S, 50}})},
      // The target mode (Attribute2) goes before the output (Attribute1).
      {6, "WriteAIModeBlock", modeBlock, false, {{{S, 21}, 2, {}}, {{S, 26}, 1, {}}}},
  };
}

// Here too the block comes after the values, so three fail-safe values put it in attribute 4 and
// the single target of the remote station page in attribute 2. The fail-safe time goes last, as it
// does on the read page.
std::vector<WritePage> AnalogOutputBlockWritePages(BlockSlots ao) {
  return {
      {8, "WriteAOScale", ao.NamedBy(3), true, InAttributeOrder({{S, 27}, {S, 54}})},
      {9, "WriteAOModeBlock", ao.NamedBy(3), true, InAttributeOrder({{S, 21}, {S, 53}})},
      {10, "WriteAOSetpointOperator", ao.NamedBy(3), true, InAttributeOrder({{S, 21}, {S, 25}})},
      {11, "WriteAORemoteStation", ao.NamedBy(2), true, InAttributeOrder({{S, 21}})},
      {12, "WriteAOFailSafe", ao.NamedBy(4), true, InAttributeOrder({{S, 40}, {S, 41}, {S, 39}})},
      // The one AO page that writes "None" as it comes.
      {13, "WriteAOSimulate", ao.NamedBy(2), false, InAttributeOrder({{S, 51}})},
  };
}

}  // namespace family::pages
