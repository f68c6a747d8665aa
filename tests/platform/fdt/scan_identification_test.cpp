/*
 * Checks the XML answer to a bus scan from both ends: BuildScanIdentifications writes the list of
 * slaves, and ParseScanIdentifications reads it back. The builder's output is first inspected
 * through the DOM for exact prefixes, namespaces and order, then fed to the parser for a round
 * trip. The parser is also given hand-written documents, with other prefixes or none, because it
 * matches by local name. Malformed ones go through ScanErrorCodeOf, which turns the exception into
 * a code.
 */
#include "fdt/scan/scan_identification.h"

#include <gtest/gtest.h>

#include "com/errors.h"
#include "xml/dom.h"

namespace {

using namespace fdt::scan;

// Gives 0 when parsing succeeds, so a document accepted by mistake shows up as a mismatch with the
// expected code.
std::uint16_t ScanErrorCodeOf(const std::u16string& document) {
  try {
    ParseScanIdentifications(document);
  } catch (const CBaseException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// Two slaves: 0x0A with ident 0x9760 and 0x1F with ident 0x1231.
const std::vector<ScanIdentification> kTwoSlaves = {{10, u"9760"}, {31, u"1231"}};

TEST(ScanIdentification, TheAnswerListsEachSlaveInOrderUnderTheFixedPrefixes) {
  xml::Document answer;
  ASSERT_TRUE(answer.LoadXml(BuildScanIdentifications(kTwoSlaves)));
  const xml::Node list = answer.SelectSingleNode(u"//DevScanId:ScanIdentifications");
  ASSERT_FALSE(list.IsNull());
  EXPECT_EQ(list.GetAttribute(u"fdt:busCategory"), kProfibusBusCategory);
  EXPECT_EQ(list.GetAttribute(u"resultState"), u"final");
  const auto entries = list.ChildElements();
  // Must stop the test on a mismatch, since the loop below indexes a table of two rows.
  ASSERT_EQ(entries.size(), 2u);
  // Addresses are written in decimal, so slave 0x0A appears as "10"; ident numbers stay four-digit
  // hexadecimal text.
  const std::u16string expected[2][2] = {{u"10", u"9760"}, {u"31", u"1231"}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].Name(), u"DevScanId:ScanIdentification_DP");
    EXPECT_EQ(entries[i].NamespaceUri(), kScanIdentNamespace);
    const auto parts = entries[i].ChildElements();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name(), u"DevScanId:IdAddress");
    EXPECT_EQ(parts[0].GetAttribute(u"profibusident:slaveAddress"), expected[i][0]);
    EXPECT_EQ(parts[1].Name(), u"DevScanId:IdTypeID");
    EXPECT_EQ(parts[1].GetAttribute(u"profibusident:identNumber"), expected[i][1]);
    EXPECT_EQ(parts[2].Name(), u"DevScanId:IdBusProtocol");
    EXPECT_EQ(parts[2].GetAttribute(u"profibusident:busProtocol"), u"protocol_DP");
    // The attribute is selected as a node of its own because its namespace differs from that of
    // its element; the prefix alone would not prove the URI.
    EXPECT_EQ(parts[2].SelectSingleNode(u"@profibusident:busProtocol").NamespaceUri(),
              kProfibusIdentNamespace);
  }
}

TEST(ScanIdentification, AnswersRoundTripIncludingAnEmptyScan) {
  // The last list has descending addresses, so sorting would be noticed, and ident "0F1E", whose
  // leading zero must survive. An empty list still carries the bus category and a final result
  // state.
  for (const auto& identifications : {kTwoSlaves, std::vector<ScanIdentification>{},
                                      std::vector<ScanIdentification>{{126, u"0F1E"}, {0, u"ABCD"}}}) {
    const ScanResult result = ParseScanIdentifications(BuildScanIdentifications(identifications));
    EXPECT_EQ(result.identifications, identifications);
    EXPECT_EQ(result.busCategory, kProfibusBusCategory);
    EXPECT_EQ(result.resultState, u"final");
  }
}

// A frame reads answers of other communication DTMs too, whose prefixes may differ.
TEST(ScanIdentification, TheParserMatchesByLocalName) {
  // Besides using other prefixes, this answer leaves out busCategory and IdBusProtocol, and is
  // still accepted.
  const auto result = ParseScanIdentifications(
      u"<FDT xmlns:s='x-schema:FDTProfibusScanIdentSchema.xml' xmlns:p='x-schema:FDTProfibusIdentSchema.xml'>"
      u"<s:ScanIdentifications resultState='final'><s:ScanIdentification_DP>"
      u"<s:IdAddress p:slaveAddress='7'/><s:IdTypeID p:identNumber='0F1E'/></s:ScanIdentification_DP>"
      u"</s:ScanIdentifications></FDT>");
  ASSERT_EQ(result.identifications.size(), 1u);
  EXPECT_EQ(result.identifications[0], (ScanIdentification{7, u"0F1E", u""}));
}

TEST(ScanIdentification, MalformedAnswersAreRefusedWithTheirCode) {
  // No namespaces are declared here, so these cases reach the entry checks by local name alone.
  const std::u16string head = u"<FDT><ScanIdentifications><ScanIdentification_DP>";
  const std::u16string tail = u"</ScanIdentification_DP></ScanIdentifications></FDT>";
  EXPECT_EQ(ScanErrorCodeOf(u""), ERR_INVALID_XML);
  EXPECT_EQ(ScanErrorCodeOf(u"<FDT/>"), ERR_INVALID_XML);
  EXPECT_EQ(ScanErrorCodeOf(u"<Other><ScanIdentifications/></Other>"), ERR_INVALID_XML);
  EXPECT_EQ(ScanErrorCodeOf(head + u"<IdTypeID identNumber='0F1E'/>" + tail), ERR_MISSING_ATTRIBUTE);
  EXPECT_EQ(ScanErrorCodeOf(head + u"<IdAddress slaveAddress='5'/>" + tail), ERR_MISSING_ATTRIBUTE);
  EXPECT_EQ(ScanErrorCodeOf(head + u"<IdAddress slaveAddress='256'/><IdTypeID identNumber='1'/>" + tail),
            ERR_INVALID_XML);
  // The address is read as decimal, so a hexadecimal digit makes it invalid even though the value
  // would fit.
  EXPECT_EQ(ScanErrorCodeOf(head + u"<IdAddress slaveAddress='0A'/><IdTypeID identNumber='1'/>" + tail),
            ERR_INVALID_XML);
}

}  // namespace
