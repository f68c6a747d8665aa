// What the demo's steps share as they go, and the steps themselves, each in the file of its kind.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/app/commands.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_host.h"

namespace frame {

// A device DTM class and the device types it declares.
struct CatalogEntry {
  std::u16string progId;
  DtmInfo info;
};

// A slave the scan found, with the DTM class assigned to it (empty when no registered DTM declares
// its ident number) and, once created, its instance.
struct FoundSlave {
  std::uint8_t address = 0;
  std::u16string identNumber;  // four hex digits
  std::u16string progId;
  std::vector<std::u16string> otherCandidates;  // DTMs that declare the same ident number too
  DtmInstance* instance = nullptr;
};

struct DemoRun {
  DemoRun(CommandContext& commandContext, std::string project)
      : context(commandContext), projectPath(std::move(project)) {}

  CommandContext& context;
  std::string projectPath;
  bool keepDevices = false;  // the project is the user's: its simulated devices are kept beside it
  std::vector<CatalogEntry> catalog;
  std::unique_ptr<CFrameHost> frame;
  DtmInstance* master = nullptr;  // QuillonDTM
  // The plant list: which DTM library's device stands at each address, as the user knows it. Used only
  // where an ident number leaves the choice of DTM open.
  std::map<std::uint8_t, std::u16string> plantList;
  std::vector<FoundSlave> slaves;
  Project saved;

  Console& console() { return context.console; }
  // The slaves that have a DTM instance, in bus order.
  std::vector<FoundSlave*> Served();
};

// demo_bus.cpp
void ReadCatalog(DemoRun& run);
void PlugSlaves(DemoRun& run);
// demo_scan.cpp
void CreateCommunicationDtm(DemoRun& run);
void ScanBus(DemoRun& run);
void AssignDtms(DemoRun& run);
// demo_transfer.cpp
void SetDeviceCommunication(DemoRun& run);
void UploadDevices(DemoRun& run);
void DownloadDevices(DemoRun& run);
// demo_pages.cpp
void ReadPages(DemoRun& run);
void WriteAndReadBack(DemoRun& run);
// demo_project.cpp
void SaveProject(DemoRun& run);
void ReleaseFrame(DemoRun& run);
void ReloadProject(DemoRun& run);

}  // namespace frame
