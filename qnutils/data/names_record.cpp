#include "data/names_record.h"

#include "data/game_state.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace qn {

void DefaultNamesRecord(NamesRecord& r) {
  using N = NamesRecord;
  r.bytes.fill(0);  // the reserved block, and the bytes behind every text
  r.Set(N::kBankInterest, 10);
  r.Set(N::kTurnsPerDay, 5);
  r.Set(N::kProtectionTurns, 15);
  r.Set(N::kAttacksPerDay, 2);
  r.Set(N::kCovertsPerDay, 10);
  r.Set(N::kFoodMarketName, "The Inter-Planetary Food Market");
  r.Set(N::kBankName, "The Inter-Planetary Bank");
  r.Set(N::kLandCreation, 5);
  r.Set(N::kMarketLand, 1000);
  r.Set(N::kWeakForceName, "Soldiers");
  r.Set(N::kOffensiveForceName, "Warbirds");
  r.Set(N::kDefensiveForceName, "Satellites");
  r.Set(N::kStrongForceName, "KV Elite Forces");
  r.Set(N::kTransportName, "Transports");
  r.Set(N::kCovertAgentName, "Intelligence Agents");
  r.Set(N::kNuclearWeaponName, "Nuclear Weapon");
  r.Set(N::kChemicalWeaponName, "Chemical Weapon");
  r.Set(N::kBiologicalWeaponName, "Biological Weapon");
  r.Set(N::kSpareNamesWord, 1);
  r.Set(N::TerritoryName('A'), "Markets");
  r.Set(N::TerritoryName('B'), "Mines");
  r.Set(N::TerritoryName('C'), "Tourist Sites");
  r.Set(N::TerritoryName('D'), "Industries");
  r.Set(N::TerritoryName('E'), "Cities");
  r.Set(N::TerritoryName('F'), "Farms");
  r.Fill(N::kSpareArea, ' ');
}

void LoadOrCreateNames(GameState& state) {
  RecordFile file(state.files, kNamesFile, NamesRecord::kSize);
  const int code = file.TryOpen();
  if (code == dos::kFileNotFound) {
    DefaultNamesRecord(state.names);
    state.files.Replace(kNamesFile, state.names.span());
  } else if (code != 0) {
    // A file that is there but cannot be opened (read-only, a failing disk) stops the
    // program with that error: the defaults would replace the sysop's names and settings.
    RaiseFileError(code, kNamesFile);
  }
  file.Open();
  file.Read(state.names.span());  // a file shorter than one record is error 100
  file.Close();
  state.savedNames = state.names;
}

void SaveNamesRecord(GameState& state) {
  state.files.Replace(kNamesFile, state.names.span());
  state.savedNames = state.names;
}

}  // namespace qn
