/*
 * Checks the DP-V1 communication documents in both directions, messages built into XML and XML
 * extracted into messages. EveryMessage feeds the round trip; that would miss a name which builder
 * and extractor both had wrong, so another test reads built documents through the DOM.
 * Hand-written bodies mostly go through Wrap, which supplies the root and its namespaces, and
 * malformed documents go through Dpv1ErrorCodeOf, which turns the exception into a code to
 * compare. The last test covers ReportsError, which takes the error code text alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/errors.h"
#include "com/text.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "xml/dom.h"

namespace {

using namespace fdt::dpv1;

// Returns 0 when the document is accepted, so a wrongly accepted one shows up as a code mismatch.
// Exceptions not derived from CBaseException pass through and fail the test.
std::uint16_t Dpv1ErrorCodeOf(const std::u16string& document) {
  try {
    CDPV1XMLExtractor::Extract(document);
  } catch (const CBaseException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// Unprefixed elements in the body land in the DP-V1 namespace; shared elements such as
// CommunicationData need the fdt prefix declared here.
std::u16string Wrap(const std::u16string& body) {
  return u"<FDT xmlns='x-schema:FDTProfibusDPV1CommunicationSchema.xml' "
         u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" +
         body + u"</FDT>";
}

// Every message, with values that would show a field written under the wrong name or lost.
std::vector<Message> EveryMessage() {
  // The first tag holds characters that XML must escape. The three read responses differ in their
  // data: bytes, an empty string and none at all, and the last two must not collapse into one
  // another.
  return {
      ConnectRequest{126, 0, u"PT 101 <inlet> & 'outlet'"},
      ConnectRequest{0, 7, u""},
      ConnectResponse{u"{A1B2}", 5, 3, u"000000"},
      DisconnectRequest{u"ref-1"},
      DisconnectResponse{u"ref-1", 5, 0, u"000010"},
      ReadRequest{u"ref-2", 3, 255},
      WriteRequest{u"ref-3", 1, 118, u"None"},
      ReadResponse{u"ref-4", 3, 9, u"000000", u"0A1B"},
      ReadResponse{u"ref-4", 3, 9, u"", u""},
      ReadResponse{u"ref-4", 3, 9, u"000000", std::nullopt},
      WriteResponse{u"ref-5", 0, 0, u"000000"},
      CommunicationError{std::u16string(kNoConnection), u"Quillon"},
      CommunicationError{std::u16string(kUnknownError), u""},
      CommunicationError{std::u16string(kBusy), u"Quillon"},
  };
}

TEST(Dpv1Documents, EveryMessageRoundTripsThroughBuilderAndExtractor) {
  for (const Message& message : EveryMessage()) {
    const std::u16string document = CDPV1XMLBuilder::Build(message);
    EXPECT_EQ(CDPV1XMLExtractor::Extract(document), message) << Narrow(document);
  }
}

// The communication side selects requests by these paths; the names must be the builder's.
TEST(Dpv1Documents, RequestsCarryTheNamesTheChannelSelects) {
  xml::Document write;
  ASSERT_TRUE(write.LoadXml(CDPV1XMLBuilder::Build(WriteRequest{u"ref", 3, 9, u"0A1B"})));
  const xml::Node request = write.SelectSingleNode(u"//FDT/WriteRequest");
  ASSERT_FALSE(request.IsNull());
  EXPECT_EQ(request.GetAttribute(u"communicationReference"), u"ref");
  EXPECT_EQ(request.GetAttribute(u"slot"), u"3");
  EXPECT_EQ(request.GetAttribute(u"index"), u"9");
  // The data sits in a child element of the data types namespace, while the request itself is in
  // the DP-V1 namespace.
  EXPECT_EQ(request.SelectSingleNode(u"fdt:CommunicationData").GetAttribute(u"byteArray"), u"0A1B");
  EXPECT_EQ(request.NamespaceUri(), kNamespace);

  xml::Document read;
  ASSERT_TRUE(read.LoadXml(CDPV1XMLBuilder::Build(ReadRequest{u"ref", 3, 9})));
  EXPECT_FALSE(read.SelectSingleNode(u"//FDT/ReadRequest").IsNull());
  // A read request carries no length, so the attribute must be absent rather than empty.
  EXPECT_FALSE(read.SelectSingleNode(u"//FDT/ReadRequest").GetAttribute(u"length").has_value());

  xml::Document failure;
  ASSERT_TRUE(failure.LoadXml(CDPV1XMLBuilder::Build(CommunicationError{u"busy", u"Quillon"})));
  const xml::Node error = failure.SelectSingleNode(u"//fdt:CommunicationError");
  EXPECT_EQ(error.GetAttribute(u"communicationError"), u"busy");
  EXPECT_EQ(error.NamespaceUri(), kDataTypesNamespace);
}

TEST(Dpv1Documents, AConnectRequestWithoutApiMeansApiZero) {
  // A missing tag likewise gives an empty string, but busAddress is required: a connect request
  // without it is refused further down.
  EXPECT_EQ(CDPV1XMLExtractor::ExtractAs<ConnectRequest>(Wrap(u"<ConnectRequest busAddress='5'/>")),
            (ConnectRequest{5, 0, u""}));
}

// A channel may answer with the error in place of the answer or inside it; either way it is the error.
TEST(Dpv1Documents, ACommunicationErrorAnywhereIsTheMessage) {
  // The nested error replaces the read response altogether; its reference, slot and index are
  // dropped.
  const auto message = CDPV1XMLExtractor::Extract(
      Wrap(u"<ReadResponse communicationReference='r' slot='1' index='2'>"
           u"<fdt:CommunicationError communicationError='unknownError' fdt:tag='Quillon'/></ReadResponse>"));
  EXPECT_EQ(message, Message(CommunicationError{u"unknownError", u"Quillon"}));
}

TEST(Dpv1Documents, MalformedDocumentsAreRefusedWithTheirCode) {
  struct Case {
    std::u16string document;
    std::uint16_t code;
  };
  // Two kinds of failure are kept apart. A slot that is present but not a decimal number from 0 to
  // 255 ('256', '-1', '0x3' or '') makes the document invalid, while an absent attribute is
  // reported as missing. A write request without its data element counts as missing too, just like
  // one whose element lacks byteArray.
  const Case cases[] = {
      {u"", ERR_INVALID_XML},
      {u"<FDT><ReadRequest", ERR_INVALID_XML},
      {u"<Other><ReadRequest communicationReference='r' slot='1' index='2'/></Other>", ERR_INVALID_XML},
      {Wrap(u"<SomethingElse/>"), ERR_INVALID_XML},
      {Wrap(u""), ERR_INVALID_XML},
      {Wrap(u"<ReadRequest communicationReference='r' slot='256' index='2'/>"), ERR_INVALID_XML},
      {Wrap(u"<ReadRequest communicationReference='r' slot='-1' index='2'/>"), ERR_INVALID_XML},
      {Wrap(u"<ReadRequest communicationReference='r' slot='0x3' index='2'/>"), ERR_INVALID_XML},
      {Wrap(u"<ReadRequest communicationReference='r' slot='' index='2'/>"), ERR_INVALID_XML},
      {Wrap(u"<ReadRequest communicationReference='r' index='2'/>"), ERR_MISSING_ATTRIBUTE},
      {Wrap(u"<ReadRequest slot='1' index='2'/>"), ERR_MISSING_ATTRIBUTE},
      {Wrap(u"<WriteRequest communicationReference='r' slot='1' index='2'/>"), ERR_MISSING_ATTRIBUTE},
      {Wrap(u"<WriteRequest communicationReference='r' slot='1' "
            u"index='2'><fdt:CommunicationData/></WriteRequest>"),
       ERR_MISSING_ATTRIBUTE},
      {Wrap(u"<ConnectRequest api='0'/>"), ERR_MISSING_ATTRIBUTE},
      {Wrap(u"<fdt:CommunicationError fdt:tag='Quillon'/>"), ERR_MISSING_ATTRIBUTE},
  };
  for (const Case& c : cases) EXPECT_EQ(Dpv1ErrorCodeOf(c.document), c.code) << Narrow(c.document);
}

TEST(Dpv1Documents, ExtractAsRefusesAnotherMessage) {
  const std::u16string write = CDPV1XMLBuilder::Build(WriteResponse{u"r", 1, 2});
  EXPECT_EQ(CDPV1XMLExtractor::ExtractAs<WriteResponse>(write), (WriteResponse{u"r", 1, 2}));
  try {
    CDPV1XMLExtractor::ExtractAs<ReadResponse>(write);
    // Without this, an extraction that throws nothing would pass the test unnoticed.
    FAIL() << "a write answer taken for a read answer";
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML);
  }
}

// The text is not parsed as a number: a single character other than '0' is enough, so even the
// space in "000 00" counts as an error, and an empty code does not.
TEST(Dpv1Documents, AnErrorCodeReportsAnErrorOnlyWithACharacterOtherThanZero) {
  EXPECT_FALSE(ReportsError(u""));
  EXPECT_FALSE(ReportsError(u"0"));
  EXPECT_FALSE(ReportsError(u"000000"));
  EXPECT_TRUE(ReportsError(u"000001"));
  EXPECT_TRUE(ReportsError(u"B50000"));
  EXPECT_TRUE(ReportsError(u"000 00"));
}

}  // namespace
