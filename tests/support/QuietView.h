#pragma once
// A RunView that shows nothing: it gives the run its three boxes and keeps
// the titles of the messages it would show and the steps of the bar, for
// tests and benchmarks that drive the run without a window.

#include <string>
#include <utility>
#include <vector>

#include "RunView.h"

namespace eleve {

class QuietView : public RunView {
 public:
  std::string target, source, school = "31";
  std::vector<std::string> messages;
  int steps = 0;

  QuietView() = default;
  QuietView(std::string targetPath, std::string sourcePath, std::string schoolCode)
      : target(std::move(targetPath)), source(std::move(sourcePath)), school(std::move(schoolCode)) {}

  std::string GetTargetPath() override { return target; }
  std::string GetSourcePath() override { return source; }
  std::string GetSchoolCode() override { return school; }
  void ShowMessage(const std::string& Title, const std::string&, const std::string&) override {
    messages.push_back(Title);
  }
  void FocusTargetPath() override {}
  void FocusSourcePath() override {}
  void SetStatusText(const std::string&) override {}
  void SetProgressMax(int) override {}
  void SetProgressPosition(int) override {}
  void StepProgress() override { ++steps; }
  void SetStartEnabled(bool) override {}
  void ProcessPendingEvents() override {}
};

}  // namespace eleve
