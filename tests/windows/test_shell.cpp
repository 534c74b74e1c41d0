// Starting a program with an argument list: every argument arrives as it was given, whatever blanks,
// quotes and backslashes it holds, and the program starts in the folder asked for.
#include "Comun.h"

#include "common/Entorno.h"
#include "platform/shell.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Run only as the started program: writes its folder and its arguments, one a line, to the file named
// by ABISORA_INFORME_ARGUMENTOS.
TEST(Shell, DISABLED_Argumentos)
{
    QStringList lineas{QDir::currentPath()};
    lineas += QCoreApplication::arguments().mid(1);
    EscribirArchivo(qEnvironmentVariable("ABISORA_INFORME_ARGUMENTOS") + QStringLiteral(".tmp"),
                    lineas.join(QLatin1Char('\n')).toUtf8());
    QFile::rename(qEnvironmentVariable("ABISORA_INFORME_ARGUMENTOS") + QStringLiteral(".tmp"),
                  qEnvironmentVariable("ABISORA_INFORME_ARGUMENTOS"));
}

TEST(Shell, EveryArgumentArrivesAsGiven)
{
    const QTemporaryDir carpeta;
    const QString informe = carpeta.path() + QStringLiteral("/argumentos.txt");
    const QString trabajo = carpeta.path() + QStringLiteral("/carpeta con blancos");
    QDir().mkpath(trabajo);
    qputenv("ABISORA_INFORME_ARGUMENTOS", QDir::toNativeSeparators(informe).toLocal8Bit());
    const QStringList raros = {
        QStringLiteral("simple"),
        QStringLiteral("con blancos"),
        QStringLiteral("comillas \"dentro\""),
        QStringLiteral("barra al final\\"),
        QStringLiteral("\\\\servidor\\carpeta\\"),
        QStringLiteral("a\\\"b"),
        QStringLiteral("\"\""),
        QStringLiteral("ñandú & <tubo> | ^"),
        QStringLiteral("/p 12345"),
    };
    const QStringList argumentos = QStringList{QStringLiteral("--gtest_filter=Shell.DISABLED_Argumentos"),
                                               QStringLiteral("--gtest_also_run_disabled_tests")} +
                                   raros;
    ASSERT_TRUE(platform::EjecutarPrograma(platform::ArchivoPrograma(), argumentos,
                                           QDir::toNativeSeparators(trabajo)));
    QElapsedTimer reloj;
    reloj.start();
    while (!QFileInfo::exists(informe) && reloj.elapsed() < 60000)
        QThread::msleep(100);
    const QStringList lineas = QString::fromUtf8(LeerArchivo(informe)).split(QLatin1Char('\n'));
    ASSERT_FALSE(lineas.isEmpty());
    EXPECT_EQ(QDir::cleanPath(lineas.first()).toLower(), QDir::cleanPath(trabajo).toLower());
    EXPECT_EQ(lineas.mid(1), raros);
    EXPECT_FALSE(platform::EjecutarPrograma(carpeta.path() + QStringLiteral("/no-esta.exe"), {}, trabajo));
}

} // namespace
