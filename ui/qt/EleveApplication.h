#pragma once
// The application object of the window program: the platform's application
// whose event delivery catches any failure escaping an event handler and shows
// it in the general error box, after which the event loop goes on.

#include <QApplication>

namespace eleve {

class EleveApplication : public QApplication {
 public:
  EleveApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace eleve
