#ifndef MV_TESTS_APP_DOCUMENT_DOCUMENT_FIXTURE_H_
#define MV_TESTS_APP_DOCUMENT_DOCUMENT_FIXTURE_H_

#include <memory>

#include "app/document/settings.h"
#include "context_fixture.h"
#include "controls/vchannel/vchannel.h"
#include "fake_devices.h"

namespace mv::testing {

// A document wired to the fakes, with makers for every family so that files
// can be read back.
class DocumentFixture : public ContextFixture {
 protected:
  void SetUp() override {
    ContextFixture::SetUp();
    DocumentServices services;
    PlugFakeFamilies(&services.families);
    document = std::make_unique<clsSettings>(services);
    document->SetHost(&host);
    document->SetServer(&server);
    Program().settings = document.get();
  }
  void TearDown() override {
    document.reset();
    ContextFixture::TearDown();
  }

  VChannel& Virtual() { return static_cast<VChannel&>(document->VChn()); }

  // A registered logger with a 4-channel card in slot 1 and a 2-channel
  // card in slot 2.
  std::shared_ptr<FakeLogger> AddLogger(const std::string& name, int16_t address = 1) {
    auto logger = std::make_shared<FakeLogger>(name, -1, 0, address);
    document->SetAsDevs(logger->ConnectString(), logger);
    logger->PutCard(1, kCardTX4B);
    logger->PutCard(2, kCardTX2B);
    return logger;
  }

  static FakeChannelList::Entry Channel(int32_t id, int16_t port, int16_t address, int16_t channel,
                                        const std::string& name, int16_t mux = 0) {
    return FakeChannelList::Entry{id, ChannelLocation{port, address, channel, mux}, name};
  }

  FakeHost host;
  FakeServer server;
  std::unique_ptr<clsSettings> document;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DOCUMENT_DOCUMENT_FIXTURE_H_
