#pragma once
// Shared pieces of the source store's tests: a student with only its keys,
// and the connection with the four datasets and the count query wired as the
// transfer wires them.

#include <string>

#include "source/SourceDatabase.h"
#include "SourceFixture.h"
#include "source/SourceStatements.h"

inline SourceFixture::Student KeysOnly(int id, int inde, int indc) {
  SourceFixture::Student s;
  s.id = id;
  s.inde = inde;
  s.indc = indc;
  return s;
}

struct PedagogySource {
  explicit PedagogySource(const std::string& path) { db.SetDBName(path); }

  // What the start request does: connect, open the four datasets in order,
  // start the transaction.
  void OpenLikeTheStartRequest() {
    db.Open();
    TOTB.Open();
    TotC.Open();
    TOTE.Open();
    TOTN.Open();
    db.StartTransaction();
  }

  SourceDatabase db;
  SourceDataset TOTB{db, "TOTB", source_statements::kTotb};
  SourceDataset TotC{db, "TotC", source_statements::kTotc};
  SourceDataset TOTE{db, "TOTE", source_statements::kTote, &TotC};
  SourceDataset TOTN{db, "TOTN", source_statements::kTotn, &TOTE};
  SourceQuery fibQuery{db, "fibQuery", source_statements::kCount};
};
