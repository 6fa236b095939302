#ifndef MV_BENCH_LOGGER_CONFIGURATION_H_
#define MV_BENCH_LOGGER_CONFIGURATION_H_

// The configuration the document benchmarks open and save: 256 simulated
// Vantrel loggers on eight ports, all 13 slots filled with analog-input
// cards (4 channels each: 13,312 channels) or with bridge-amplifier cards in
// the even slots (10,240 channels), each logger over its control on the
// simulated bus, in a document of the logger family.

#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/logger_services.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/devices/logger/vantrel_family.h"
#include "app/document/document_context.h"
#include "app/document/document_host.h"
#include "app/document/settings.h"
#include "controls/core/control_registry.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "platform/clock.h"

namespace mv {

constexpr int kLoggers = 256;
constexpr int kLoggersPerPort = 32;
constexpr int kSlots = 13;

// Which cards fill the slots: every slot an analog-input card, or
// bridge-amplifier cards in the even slots.
enum Cards : int64_t { kAllAnalog = 0, kMixed = 1 };

// A main window that answers nothing and collects what it is told to show.
class QuietDocumentHost final : public DocumentHost {
 public:
  void RefreshContents() override {}
  void UpdateLoggingButtons() override {}
  void UpdateLogGroupStatus() override {}
  void SetDocumentTitle(const std::string&) override {}
  void CloseForm(const std::string&) override {}
  HRESULT LoadViewRecord(const std::string&, ViewOpening, const PropertyBag&) override {
    return S_OK;
  }
  bool StoreViewRecords(std::vector<PropertyBag>*) override { return true; }
  int16_t ShowMessage(const std::string& text, const std::string& title, MessageKind) override {
    messages.push_back(title + ": " + text);
    return 0;
  }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>&) override {}

  std::vector<std::string> messages;
};

// The simulated loggers, their controls and a document holding them all.
class LoggerConfiguration {
 public:
  explicit LoggerConfiguration(int64_t cards) {
    ResetDocumentContext();
    bus_ = std::make_shared<LoggerBus>(clock_);
    services_ = std::make_shared<LoggerServices>();
    services_->registry = &registry_;
    services_->clock = &clock_;
    for (int i = 0; i < kLoggers; ++i) {
      const BusKey key = KeyOf(i);
      if (i % kLoggersPerPort == 0) bus_->AddPort(key.type, key.number, "SIM" + std::to_string(key.number));
      ok_ = ok_ && bus_->AddLogger(key, kModelVantrel, 1000 + i) == S_OK;
      for (int s = 1; s <= kSlots; ++s) {
        const int16_t code = cards == kMixed && s % 2 == 0 ? kCardTx2b : kCardTx4v;
        ok_ = ok_ && bus_->SetCard(key, s, code) == S_OK;
      }
    }
    ok_ = ok_ && RegisterLoggerControls(registry_, bus_) == S_OK;
    DocumentServices document_services;
    PlugLoggerFamily(&document_services.families, services_);
    document_ = std::make_unique<clsSettings>(document_services);
    document_->SetHost(&host_);
    Program().settings = document_.get();
    services_->document = document_.get();
  }
  ~LoggerConfiguration() {
    document_.reset();
    ResetDocumentContext();
  }

  // Puts every logger into the document, with the cards it reports.
  bool Fill() {
    if (!ok_) return false;
    std::vector<VantrelPtr> loggers;
    for (int i = 0; i < kLoggers; ++i) {
      const BusKey key = KeyOf(i);
      VantrelPtr logger = clsVantrelDevice::Create(services_);
      if (!logger) return false;
      logger->SelectDeviceEx(key.type, key.number, static_cast<int16_t>(key.address), true);
      loggers.push_back(logger);
    }
    bus_->Poll();
    for (const VantrelPtr& logger : loggers) {
      if (!document_->SetAsDevs(logger->ConnectString(), logger)) return false;
      if (!logger->GetActualSlotConfiguration()) return false;
    }
    bus_->Poll();
    return true;
  }

  // The channels the document holds.
  int32_t ChannelCount() {
    std::vector<int32_t> ids;
    return document_->GetAllChannelIDs(&ids);
  }

  clsSettings& document() { return *document_; }
  const std::vector<std::string>& messages() const { return host_.messages; }

 private:
  static BusKey KeyOf(int i) {
    return BusKey{1, 1 + i / kLoggersPerPort, static_cast<int16_t>(1 + i % kLoggersPerPort)};
  }

  ManualClock clock_;
  std::shared_ptr<LoggerBus> bus_;
  ControlRegistry registry_;
  std::shared_ptr<LoggerServices> services_;
  QuietDocumentHost host_;
  std::unique_ptr<clsSettings> document_;
  bool ok_ = true;
};

}  // namespace mv

#endif  // MV_BENCH_LOGGER_CONFIGURATION_H_
