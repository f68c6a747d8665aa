// Identification, serial-number and factory pages: the physical block in slot 1 from index 118, the
// transducer block's identification in slot 13, and the serial numbers the device keeps in slot 2.
#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {

std::vector<ReadPage> DeviceReadPages() {
  return {
      InReadOrder(1, "ReadIdentification", {},
                  {{1, 118, u"PHYTag"},
                   {1, 126, u"PHYManufacturer"},
                   {1, 127, u"PHYDeviceID"},
                   {kTransducerSlot, 76, u"TRDOrderingCode"},
                   {1, 124, u"PHYFirmware"},
                   {1, 125, u"PHYHardware"},
                   {1, 128, u"PHYDevSerialNumber"},
                   {kTransducerSlot, 75, u"TRDMainBoardSN"},
                   {1, 140, u"PHYGSDIdentNumSelector"},
                   {1, 134, u"PHYWriteProtection"}}),
      SerialNumbersPage(),
      InReadOrder(
          44, "ReadFactorySettings", {},
          {{kTransducerSlot, 74, u"BackupRestore"}, {1, 140, u"GSDIdentNumber"}, {1, 135, u"FactoryReset"}}),
  };
}

}  // namespace krg60::pages
