// The connections a communication DTM's job handler keeps open for its children: one per
// communication reference, with the child's answer interface and named text properties.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "fdt/communication.h"

class IConnection {
 public:
  virtual ~IConnection() = default;
  virtual std::u16string GetCommunicationReference() const = 0;
  virtual com::ComPtr<fdt::IFdtCommunicationEvents> GetCallback() const = 0;
  // "" when the property was never set.
  virtual std::u16string GetProperty(const std::u16string& name) const = 0;
  virtual void SetProperty(const std::u16string& name, const std::u16string& value) = 0;
};

class CConnection : public IConnection {
 public:
  CConnection(std::u16string communicationReference, com::ComPtr<fdt::IFdtCommunicationEvents> callback);
  std::u16string GetCommunicationReference() const override { return reference_; }
  com::ComPtr<fdt::IFdtCommunicationEvents> GetCallback() const override { return callback_; }
  std::u16string GetProperty(const std::u16string& name) const override;
  void SetProperty(const std::u16string& name, const std::u16string& value) override;

 private:
  const std::u16string reference_;
  const com::ComPtr<fdt::IFdtCommunicationEvents> callback_;
  mutable std::mutex mutex_;
  std::map<std::u16string, std::u16string> properties_;
};

// Thread-safe: the frame's thread looks connections up while the job thread adds and removes them.
class CConnectionList {
 public:
  void Add(std::shared_ptr<CConnection> connection);
  std::shared_ptr<CConnection> Find(const std::u16string& communicationReference) const;
  // Every connection the list holds now.
  std::vector<std::shared_ptr<CConnection>> Connections() const;
  bool Remove(const std::u16string& communicationReference);
  std::size_t Count() const;
  // Takes every connection out of the list.
  std::vector<std::shared_ptr<CConnection>> Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CConnection>> connections_;
};
