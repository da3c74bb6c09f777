#!/usr/bin/env bash
# The README's first command: sets everything up, makes a sample school, runs
# a transfer on it with the headless command and shows what was written.
# Needs no server: plain paths open the database with the embedded engine.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

echo "== Building (into build/) =="
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target eleve-sample eleve-transfer-cli eleve-show

echo
echo "== Making a sample school in demo/ =="
build/eleve-sample --out demo
echo "demo/data.ib   the pedagogy database: one level, 4 classes, 120 students"
echo "demo/ELEVE.DB  the orientation program's student table, holding a few old rows"
echo
echo "Before the transfer, ELEVE.DB holds:"
build/eleve-show demo/ELEVE.DB --count 1

echo "== Transferring the level into ELEVE.DB (school code 12345) =="
# The embedded engine needs no password; ISC_USER and ISC_PASSWORD are used
# when set, and the password is never printed.
status=0
build/eleve-transfer-cli --source demo/data.ib --target demo/ELEVE.DB --school-code 12345 || status=$?
if [ "$status" -ne 0 ]; then
  echo "The transfer ended with exit code $status." >&2
  exit "$status"
fi

echo
echo "== The first three students, read back from demo/ELEVE.DB =="
echo "Each record: the student code (school code + ordinal), the names, the class"
echo "ordinal, the streams the student wished, and a few of the 87 columns of marks."
echo "A '-' is a column left empty (for example no exam in that subject)."
echo
build/eleve-show demo/ELEVE.DB --count 3
echo "Every column of a record:  build/eleve-show demo/ELEVE.DB --count 1 --all"
