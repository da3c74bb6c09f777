/*
 * Binds each source statement to the one shared connection and opens masters before their details.
 */
#include "SourceDatasets.h"

#include "source/SourceStatements.h"

namespace eleve {

// Members are built in the header's order: db first, masters before details.
SourceDatasets::SourceDatasets()
    : db(),
      TOTB(db, "TOTB", source_statements::kTotb),
      TotC(db, "TotC", source_statements::kTotc),
      TOTE(db, "TOTE", source_statements::kTote, &TotC),
      TOTN(db, "TOTN", source_statements::kTotn, &TOTE),
      fibQuery(db, "fibQuery", source_statements::kCount) {}

void SourceDatasets::OpenDatasets() {
  db.Open();
  TOTB.Open();
  TotC.Open();
  TOTE.Open();
  TOTN.Open();
}

}  // namespace eleve
