#pragma once
// A writing session on a Firebird database file, for building databases (the
// test fixture and the sample generator): create or attach, run statements in
// one transaction, bind parameters of prepared statements, commit. Through the
// client's classic calls, as the pedagogy store reads.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/RegionalSettings.h"
#include "source/FirebirdClient.h"
#include "source/FirebirdSqlda.h"

namespace eleve {

// One parameter value: NULL, a whole number, a real number, text bytes (sent
// unchanged) or a date with time.
using FirebirdValue = std::variant<std::monostate, int64_t, double, std::string, CivilDateTime>;

class FirebirdSession {
 public:
  // A new dialect-1 database (default character set NONE, forced writes off).
  // Raises DataError when the file exists or cannot be made.
  static std::unique_ptr<FirebirdSession> Create(const std::string& path, int pageSize = 8192);
  static std::unique_ptr<FirebirdSession> Attach(const std::string& path);
  ~FirebirdSession();  // rolls back what was not committed
  FirebirdSession(const FirebirdSession&) = delete;
  FirebirdSession& operator=(const FirebirdSession&) = delete;

  // Runs one statement (dialect 1) in the current transaction, started on demand.
  void Exec(const std::string& sql);
  void Commit();

  // A statement prepared once and run with many parameter rows.
  class Prepared {
   public:
    Prepared(FirebirdSession& session, const std::string& sql);
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    // One value per '?', converted to the parameter's type; DataError when
    // the count or a value does not fit.
    void Run(const std::vector<FirebirdValue>& values);

   private:
    FirebirdSession& session_;
    std::string sql_;
    FirebirdStatement statement_;
    FirebirdSqlda input_;  // the parameters, pointing into buffer_
    std::vector<unsigned char> buffer_;
  };

 private:
  FirebirdSession(std::shared_ptr<const FirebirdClient> client, FirebirdAttachment attachment);
  // The current transaction, started on demand.
  FirebirdTransaction& Transaction();

  std::shared_ptr<const FirebirdClient> client_;
  FirebirdAttachment attachment_;
  FirebirdTransaction transaction_;
};

}  // namespace eleve
