// EVENTS.QN, MESSAGES.QN and REPORTS.QN: the game's growing files of scheduled events,
// messages to players and reports to players. None is held in memory: each operation
// opens its file, changes it and closes it. EVENTS2.QN is the game's alone; a reset
// only erases it.
#pragma once

#include <string_view>

#include "data/encodings.h"

namespace qn {

struct GameState;

inline constexpr char kEventFile[] = "EVENTS.QN";
inline constexpr char kMessageFile[] = "MESSAGES.QN";
inline constexpr char kReportFile[] = "REPORTS.QN";
inline constexpr char kEvents2File[] = "EVENTS2.QN";

inline constexpr int16_t kLandCreationEvent = 1000;

// The values and bytes of an event mean something to the game only; we write blank
// events and the land-creation event.
struct EventRecord : FixedRecord<285> {
  static constexpr Field<int16_t> kEventCode{0};  // 0: a free slot the game may reuse
  static constexpr ArrayField<int32_t> kEventValues1To6{2, 6};
  static constexpr ArrayField<int32_t> kEventValues7To13{30, 7};
  static constexpr Field<int32_t> kAmount{58};
  static constexpr Field<int32_t> kEventValue14{62};
  static constexpr ArrayField<uint8_t> kEventBytes{66, 3};
  static constexpr Field<int16_t> kEventValue15{69};
  static constexpr Field<int32_t> kEventValue16{75};
  static constexpr Field<Real48> kDueTime{279};  // the game day the event falls due
};

struct MessageRecord : FixedRecord<1731> {
  static constexpr int kLineCount = 20;
  static constexpr Field<char> kMessageKind{0};
  static constexpr Field<int32_t> kOriginId{1};
  static constexpr ArrayField<int32_t> kSlotIds{5, 25};  // by slot letter 'A'..'Y'
  static constexpr TextArrayField kLines{105, 80, kLineCount};
  static constexpr Field<Real48> kTimeStamp{1725};

  static constexpr TextField Line(int n) { return kLines[static_cast<std::size_t>(n - 1)]; }  // 1-based
};

struct ReportRecord : FixedRecord<1220> {
  static constexpr int kLineCount = 10;
  static constexpr Field<int32_t> kOwnerId{0};  // the player id of the player it belongs to
  static constexpr TextArrayField kLines{4, 120, kLineCount};
  static constexpr Field<Real48> kTimeStamp{1214};

  static constexpr TextField Line(int n) { return kLines[static_cast<std::size_t>(n - 1)]; }  // 1-based
};

// Sets the fields of a blank event; offsets 26-29, 71-74 and 79-278 keep what they held.
void BlankEvent(EventRecord& event);

// Every field blank: kind ' ', ids 0, every line 80 spaces, time stamp 0.
void BlankMessage(MessageRecord& message);
// Appends the message to MESSAGES.QN (created when missing), stamped with the current
// game day whatever the caller put there.
void AddMessage(GameState& state, const MessageRecord& message);
// Tells every player that the sysop changed something: the text (its first 80
// characters) in line 1, "/S" in line 2, and every slot's player id.
void PostNotice(GameState& state, std::string_view text);
// That notice, made but not posted.
MessageRecord NoticeRecord(const GameState& state, std::string_view text);

// Owner 0, ten empty lines (their characters stay), stamped with the current game day.
void BlankReport(ReportRecord& report, Real48 currentGameDay);
// Blanks, in place, every report in REPORTS.QN whose owner is the player; without a
// REPORTS.QN there is nothing to do. Every record is written back, changed or not.
void BlankReportsOfPlayer(GameState& state, int16_t playerId);

}  // namespace qn
