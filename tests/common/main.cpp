// Test programs start a QApplication (offscreen unless a display is given) before running the tests.
// All the cases of a program run in one process, so after each case the windows it left open are
// closed and deleted, the working folder put back and the application's loop made usable again, and
// before each case the program's modules are reset (common/Reinicios.h): the next case starts as a new
// program would.
#include "common/Reinicios.h"
#include "shared/Aplicacion.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class CasoComoProgramaNuevo : public ::testing::EmptyTestEventListener
{
    const QString carpetaInicial_ = QDir::currentPath();

    void OnTestStart(const ::testing::TestInfo&) override { Reiniciar_Modulos(); }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // A case may have worked in a folder that it removed when it ended.
        QDir::setCurrent(carpetaInicial_);
        QList<QPointer<QWidget>> abiertas;
        for (QWidget* ventana : QApplication::topLevelWidgets())
            abiertas.append(ventana);
        for (const QPointer<QWidget>& ventana : abiertas)
        {
            if (ventana)
                ventana->hide();
        }
        for (const QPointer<QWidget>& ventana : abiertas)
            delete ventana.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // A case that ended "the program" (QCoreApplication::exit outside a running loop) leaves Qt
        // refusing every later event loop, so no dialog of the next case would wait; the
        // application's own loop clears that when it starts, and is left again at once.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The faces the programs ask for, as each program's own start-up maps them.
    Preparar_Fuentes();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CasoComoProgramaNuevo);
    const int resultado = RUN_ALL_TESTS();
    // The result is known: the program ends here, without running the destructors of static objects,
    // while threads that cases left behind (a name lookup still waiting on a dead site, say) may
    // still run and would touch what those destructors free.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(resultado);
}
