#pragma once
// Lets a test act on the next modal window (the message dialog, the file
// dialog, the general error box) as soon as it is shown, so that no test
// waits for a person: the action runs from a timer inside the modal loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace eleve {

class ModalWatch {
 public:
  // action gets the modal window and must close it.
  explicit ModalWatch(std::function<void(QWidget*)> action)
      : fired_(std::make_shared<int>(0)), timer_(new QTimer(qApp)) {
    auto fired = fired_;
    QTimer* timer = timer_;
    QObject::connect(timer, &QTimer::timeout, timer, [fired, timer, action] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      timer->stop();
      ++*fired;
      action(modal);
    });
    timer->start(5);
  }
  ~ModalWatch() {
    timer_->stop();  // the action refers to the test's locals: it must not run later
    delete timer_;
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // How many modal windows the action has been given (0 or 1).
  int Fired() const { return *fired_; }

 private:
  std::shared_ptr<int> fired_;
  QTimer* timer_;
};

}  // namespace eleve
