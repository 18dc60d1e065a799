#include "data/event_files.h"

#include "data/game_state.h"
#include "platform/dos_file.h"

namespace qn {

namespace {

constexpr char kNoticeKind = 0x40;
constexpr int32_t kNoticeOrigin = -1;
constexpr std::size_t kMaxText = 255;  // texts travel as strings of at most 255 characters

}  // namespace

void BlankEvent(EventRecord& e) {
  using E = EventRecord;
  e.Set(E::kEventCode, 0);
  for (std::size_t i = 0; i < E::kEventValues1To6.count; ++i) e.Set(E::kEventValues1To6[i], 0);
  for (std::size_t i = 0; i < E::kEventValues7To13.count; ++i) e.Set(E::kEventValues7To13[i], 0);
  e.Set(E::kAmount, 0);
  e.Set(E::kEventValue14, 0);
  for (std::size_t i = 0; i < E::kEventBytes.count; ++i) e.Set(E::kEventBytes[i], 0);
  e.Set(E::kEventValue15, 0);
  e.Set(E::kEventValue16, 0);
  e.Set(E::kDueTime, Real48{});
}

void BlankMessage(MessageRecord& m) {
  using M = MessageRecord;
  m.Set(M::kMessageKind, ' ');
  m.Set(M::kOriginId, 0);
  for (std::size_t i = 0; i < M::kSlotIds.count; ++i) m.Set(M::kSlotIds[i], 0);
  const std::string spaces(M::kLines.capacity, ' ');
  for (int n = 1; n <= M::kLineCount; ++n) m.Set(M::Line(n), spaces);
  m.Set(M::kTimeStamp, Real48{});
}

void AddMessage(GameState& state, const MessageRecord& message) {
  // From the open on: a run that finds no file and makes one must not empty another's.
  const DosFiles::WriteLock lock(state.files);
  RecordFile file(state.files, kMessageFile, MessageRecord::kSize);
  file.OpenOrCreate();
  MessageRecord copy = message;
  copy.Set(MessageRecord::kTimeStamp, state.currentGameDay);
  file.Append(copy.span());  // after whatever the game appended meanwhile, never over it
  file.Close();
}

void PostNotice(GameState& state, std::string_view text) { AddMessage(state, NoticeRecord(state, text)); }

MessageRecord NoticeRecord(const GameState& state, std::string_view text) {
  using M = MessageRecord;
  MessageRecord m;
  BlankMessage(m);
  for (std::size_t i = 0; i < M::kSlotIds.count; ++i) {
    m.Set(M::kSlotIds[i], state.empires.slots[i].Get(EmpireRecord::kPlayerId));
  }
  m.Set(M::Line(1), text.substr(0, kMaxText));  // the line keeps its first 80 characters
  m.Set(M::Line(2), "/S");
  m.Set(M::kOriginId, kNoticeOrigin);
  m.Set(M::kMessageKind, kNoticeKind);
  m.Set(M::kTimeStamp, state.currentGameDay);
  return m;
}

void BlankReport(ReportRecord& r, Real48 currentGameDay) {
  r.Set(ReportRecord::kOwnerId, 0);
  for (int n = 1; n <= ReportRecord::kLineCount; ++n) r.Set(ReportRecord::Line(n), "");
  r.Set(ReportRecord::kTimeStamp, currentGameDay);
}

void BlankReportsOfPlayer(GameState& state, int16_t playerId) {
  RecordFile file(state.files, kReportFile, ReportRecord::kSize);
  if (file.TryOpen() != 0) return;  // no reports, nothing to blank
  const int32_t owner = playerId;  // widened with its sign: -1 matches FF FF FF FF
  ReportRecord report;
  while (!file.Eof()) {
    file.Read(report.span());  // a partial last record is error 100
    if (report.Get(ReportRecord::kOwnerId) == owner) BlankReport(report, state.currentGameDay);
    file.Seek(file.Position() - 1);
    file.Write(report.span());
  }
  file.Close();
}

}  // namespace qn
