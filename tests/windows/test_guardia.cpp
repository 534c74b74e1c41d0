// The single-instance guard between real processes: this test program started again as a second copy
// (of the same file, and of a copy of the file), found by its title and brought to the front.
#include "Comun.h"

#include "platform/instances.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Run only as the second copy: reports the guard's answer, takes the title it was given, shows a window
// and stays until its standard input closes.
TEST(Guardia, DISABLED_SegundaCopia)
{
    std::printf("otra=%d\n", platform::OtraCopiaEnEjecucion() ? 1 : 0);
    if (qEnvironmentVariableIsSet("ABISORA_CARPETA_COPIA"))
        std::printf("carpeta=%d\n",
                    platform::BloquearCarpetaArchivos(qEnvironmentVariable("ABISORA_CARPETA_COPIA")) ? 1 : 0);
    platform::PonerTituloPrograma(qEnvironmentVariable("ABISORA_TITULO_COPIA"));
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Segunda copia"));
    ventana.show();
    std::printf("listo\n");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

class Copia
{
public:
    Copia(const QString& programa, const QString& titulo, const QString& carpeta = {})
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("ABISORA_TITULO_COPIA"), titulo);
        if (!carpeta.isEmpty())
            entorno.insert(QStringLiteral("ABISORA_CARPETA_COPIA"), carpeta);
        proceso_.setProcessEnvironment(entorno);
        proceso_.start(programa, {QStringLiteral("--gtest_filter=Guardia.DISABLED_SegundaCopia"),
                                  QStringLiteral("--gtest_also_run_disabled_tests")});
        QElapsedTimer reloj;
        reloj.start();
        while (!salida_.contains("listo") && reloj.elapsed() < 60000 &&
               proceso_.state() != QProcess::NotRunning) {
            proceso_.waitForReadyRead(500);
            salida_ += proceso_.readAllStandardOutput();
        }
    }
    ~Copia() { Terminar(); }
    bool Lista() const { return salida_.contains("listo"); }
    bool VioOtra() const { return salida_.contains("otra=1"); }
    bool TomoLaCarpeta() const { return salida_.contains("carpeta=1"); }
    // Ends it as a crash would: nothing runs in it any more.
    void Terminar()
    {
        if (proceso_.state() != QProcess::NotRunning) {
            proceso_.kill();
            proceso_.waitForFinished(10000);
        }
    }

private:
    QProcess proceso_;
    QByteArray salida_;
};

TEST(Guardia, SecondCopyOfTheSameFileIsSeenAndFoundByItsTitle)
{
    // This process is the first copy of its file.
    EXPECT_FALSE(platform::OtraCopiaEnEjecucion());
    const QString titulo = QStringLiteral("Abisora prueba %1").arg(QCoreApplication::applicationPid());
    {
        Copia segunda(platform::ArchivoPrograma(), titulo);
        ASSERT_TRUE(segunda.Lista());
        EXPECT_TRUE(segunda.VioOtra());
        EXPECT_TRUE(platform::TraerAlFrente(titulo));
        EXPECT_FALSE(platform::TraerAlFrente(titulo + QStringLiteral(" otro")));
        // The live copy keeps its title: this process cannot take it.
        platform::PonerTituloPrograma(titulo);
        segunda.Terminar();
        // Killed, its title is gone with it.
        EXPECT_FALSE(platform::TraerAlFrente(titulo));
    }
    // A copy of the program file under another name is another program.
    const QTemporaryDir carpeta;
    const QString otro = carpeta.path() + QStringLiteral("/otro_programa.exe");
    ASSERT_TRUE(QFile::copy(platform::ArchivoPrograma(), otro));
    Copia distinta(otro, titulo);
    ASSERT_TRUE(distinta.Lista());
    EXPECT_FALSE(distinta.VioOtra());
}

// A files folder is worked in by one copy at a time, whatever its program file: a copy at another path
// cannot take the folder this process holds, and takes another folder.
TEST(Guardia, AFilesFolderIsLockedForOneCopy)
{
    const QTemporaryDir carpeta;
    const QTemporaryDir otraCarpeta;
    ASSERT_TRUE(platform::BloquearCarpetaArchivos(carpeta.path()));
    const QString otro = otraCarpeta.path() + QStringLiteral("/otro_programa.exe");
    ASSERT_TRUE(QFile::copy(platform::ArchivoPrograma(), otro));
    const QString titulo = QStringLiteral("Abisora carpeta %1").arg(QCoreApplication::applicationPid());
    {
        Copia copia(otro, titulo, carpeta.path());
        ASSERT_TRUE(copia.Lista());
        EXPECT_FALSE(copia.TomoLaCarpeta());
    }
    Copia copia(otro, titulo, otraCarpeta.path());
    ASSERT_TRUE(copia.Lista());
    EXPECT_TRUE(copia.TomoLaCarpeta());
    platform::Reiniciar_Instancias();
}

} // namespace
