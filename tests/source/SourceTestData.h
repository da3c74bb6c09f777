#pragma once
// Shared pieces of the source store's tests: a student with only its keys,
// and the transfer's own source datasets, opened as the start request opens them.

#include <string>

#include "SourceDatasets.h"
#include "SourceFixture.h"
#include "source/SourceStatements.h"

namespace eleve {

inline SourceFixture::Student KeysOnly(int id, int inde, int indc) {
  SourceFixture::Student s;
  s.id = id;
  s.inde = inde;
  s.indc = indc;
  return s;
}

struct PedagogySource : SourceDatasets {
  explicit PedagogySource(const std::string& path) { db.SetDBName(path); }

  // What the start request does: connect, open the four datasets in order,
  // start the transaction.
  void OpenLikeTheStartRequest() {
    OpenDatasets();
    db.StartTransaction();
  }
};

}  // namespace eleve
