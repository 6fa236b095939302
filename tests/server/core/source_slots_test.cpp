/*
 * Checks how source names are tied to numbered slots, and how that tie survives release, restart
 * and a full table. Each test begins with slots loaded from a registry in its own temporary
 * folder, registers names through the fixture, and compares identifiers, reserved names and use
 * flags. What is in use belongs to the running object, while the names are also written to the
 * registry.
 */
#include "server/core/source_slots.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

class SourceSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the settings store is built on the registry, and the slots are loaded
    // from that store.
    registry_ = std::make_unique<Registry>(dir_.string());
    store_ = std::make_unique<SettingsRegistry>(*registry_);
    slots_ = Restart();
  }

  // A server start: the slots as loaded from the registry.
  std::unique_ptr<SourceSlots> Restart() {
    // The new object shares nothing with the old one but store_, so a name that is still known
    // afterwards has come through the registry.
    auto slots = std::make_unique<SourceSlots>(*store_);
    slots->Load(ServerSettings::Load(*store_).reserved_apps);
    return slots;
  }
  uint32_t Register(const std::string& name, uint32_t computer_id = 2) {
    uint32_t id = 0;
    EXPECT_EQ(slots_->RegisterSource(name, computer_id, &id), S_OK) << name;
    return id;
  }

  // Declared first because dir_ is initialized from it, and so that the folder outlives the
  // registry objects that use it.
  ScopedTempDir temp_{"slots"};
  const std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<SettingsRegistry> store_;
  std::unique_ptr<SourceSlots> slots_;
};

TEST_F(SourceSlotsTest, SameNameGetsTheSameSlotAndIdentifierAcrossRegistrationsAndRuns) {
  const uint32_t first = Register("Tessavo|Tessa");
  EXPECT_EQ(first, MakeSourceId(2, 1));
  EXPECT_EQ(Register("VChannels|VCHN"), MakeSourceId(2, 2));
  EXPECT_EQ(Register("tessavo|TESSA"), first);  // case does not matter
  EXPECT_EQ(registry_->GetString(Hive::kLocalMachine, kServerSettingsKey, "ReservedApps_2"),
            "VChannels|VCHN");

  slots_ = Restart();
  // VChannels registers first in this run and still gets slot 2. Slot 1 is not in use but keeps
  // its old name, so Other goes to slot 3.
  EXPECT_EQ(Register("VChannels|VCHN"), MakeSourceId(2, 2));
  EXPECT_EQ(Register("Other|OTHR"), MakeSourceId(2, 3));
}

TEST_F(SourceSlotsTest, NamesEqualInTheirFirst32CharactersShareASlot) {
  const std::string stem(32, 'n');
  const uint32_t a = Register(stem + "-first");
  EXPECT_EQ(Register(stem + "-second"), a);
  EXPECT_EQ(slots_->ReservedName(1), stem);
  // This name differs in the 32nd character, the last one that counts, whereas the two above
  // differ only after it.
  EXPECT_NE(Register(stem.substr(0, 31) + "m"), a);
}

TEST_F(SourceSlotsTest, EighthSourceIsRefusedUntilOneUnregisters) {
  ManualClock clock;
  const std::filesystem::path log_dir = dir_ / "logs";
  DiagnosticLog log(clock, log_dir.string(), [](const std::string& name) {
    return name == "COMErrorLog" ? std::optional<uint32_t>(1) : std::nullopt;
  });
  DiagnosticLog* previous = DiagnosticLog::Install(&log);
  uint32_t ids[8] = {};
  for (int i = 0; i < 7; ++i) ids[i] = Register("Source " + std::to_string(i));
  uint32_t eighth = 0xABCD;
  EXPECT_EQ(slots_->RegisterSource("Source 7", 2, &eighth), E_FAIL);
  EXPECT_EQ(eighth, 0xABCDu);  // no identifier handed out
  // Put back before log goes out of scope, so the installed pointer does not outlive it.
  DiagnosticLog::Install(previous);
  std::ifstream in(log.CurrentPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("RegisterSource(Source 7): all 7 source slots are in use"), std::string::npos);

  // ids[4] belongs to "Source 4", which took slot 5 because slots count from 1.
  EXPECT_EQ(slots_->UnregisterSource(ids[4], 2), S_OK);
  EXPECT_FALSE(slots_->InUse(5));
  EXPECT_EQ(Register("Source 7"), MakeSourceId(2, 5));
  EXPECT_EQ(registry_->GetString(Hive::kLocalMachine, kServerSettingsKey, "ReservedApps_5"), "Source 7");
  // The released name has lost its slot: nothing is free for it now.
  EXPECT_EQ(slots_->RegisterSource("Source 4", 2, &eighth), E_FAIL);
}

TEST_F(SourceSlotsTest, SlotChoicePrefersUnnamedSlotsThenFreeOnes) {
  // Indexed by slot number, so element 0 stays unused.
  std::array<std::string, kSourceSlotCount + 1> names;
  for (int slot = 1; slot <= kSourceSlotCount; ++slot) names[slot] = "Old " + std::to_string(slot);
  names[6] = "";
  slots_->Load(names);
  EXPECT_EQ(slots_->ReserveSourceSlot("Old 3"), 3);
  EXPECT_EQ(slots_->ReserveSourceSlot("New A"), 6);  // the one without a name
  // Slots 3 and 6 are taken by now, so slot 1 is the lowest free one, and its name "Old 1" is
  // replaced.
  EXPECT_EQ(slots_->ReserveSourceSlot("New B"), 1);  // then the first not in use
  EXPECT_EQ(slots_->ReservedName(1), "New B");
  EXPECT_EQ(slots_->ReserveSourceSlot("Old 3"), 3);  // in use already: shared
}

TEST_F(SourceSlotsTest, RegistrationArgumentsAndChangedComputerIdAreRefused) {
  uint32_t id = 0;
  EXPECT_EQ(slots_->RegisterSource("", 2, &id), E_INVALIDARG);
  const uint32_t registered = Register("Tessavo|Tessa", 2);
  // A peer's configuration changed the own ComputerID to 5 meanwhile.
  EXPECT_EQ(slots_->UnregisterSource(registered, 5), E_FAIL);
  EXPECT_TRUE(slots_->InUse(1));
  EXPECT_EQ(slots_->UnregisterSource(registered, 2), S_OK);
  EXPECT_FALSE(slots_->InUse(1));
  // Releasing a slot clears only its use; the name stays reserved for the next registration.
  EXPECT_EQ(slots_->ReservedName(1), "Tessavo|Tessa");

  slots_->AdjustArchivingChannels(1, 3);
  // 3 - 5 would be -2, but the count stops at 0.
  slots_->AdjustArchivingChannels(1, -5);
  EXPECT_EQ(slots_->ArchivingChannels(1), 0);
  slots_->AdjustArchivingChannels(9, 1);  // ignored
  EXPECT_EQ(slots_->ArchivingChannels(9), 0);
}

}  // namespace
}  // namespace mv
