#include "Instalacion.h"

#include "installer/Instalar.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

void Instalacion::SetUp()
{
    Fijar_Carpeta_Instalador(Origen());
    // The system folder is always there, as Windows' own is: a copy into it makes no folder.
    QDir().mkpath(Sistema());
    platform::FijarCarpetaSistema(Sistema());
    // Opciones is reset for each case, so a value set by an earlier test does not carry over.
    Opciones = RegistroOpciones{};
    // Instalado later appends file names with a backslash and passes the whole path through
    // platform::RutaLocal to get the name the file system uses.
    Opciones.DirectorioArchivos = entorno.Raiz() + QStringLiteral("/programas/kvt\\KVTSS");
}

void Instalacion::TearDown()
{
    // Clears the system folder so a later test does not keep using this test's folder.
    platform::FijarCarpetaSistema({});
}

QString Instalacion::Instalado(const QString& archivo)
{
    return platform::RutaLocal(Opciones.DirectorioArchivos + QLatin1Char('\\') + archivo);
}

void Instalacion::PonerEnOrigen(const QString& archivo, const QByteArray& contenido)
{
    const QString ruta = Origen() + QLatin1Char('/') + archivo;
    EscribirArchivo(ruta,
                    contenido.isEmpty() ? "#!/bin/sh\n# " + archivo.toUtf8() + "\nexit 0\n" : contenido);
    // Every file except a .txt file is made executable for its owner.
    if (!archivo.endsWith(QLatin1String(".txt")))
        QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

void Instalacion::PonerTodoEnOrigen()
{
    // Only the readme gets real text; the other three get the default script.
    PonerEnOrigen(QStringLiteral("Leeme.txt"), "Léame\n");
    PonerEnOrigen(QStringLiteral("Abisora.scr"));
    PonerEnOrigen(QStringLiteral("Halvex.exe"));
    PonerEnOrigen(QStringLiteral("tesvocheck"));
}

QString ErroresDeValidacion(const QString& archivo)
{
    QProcess proceso;
    proceso.start(QStringLiteral("desktop-file-validate"), {archivo});
    // Waits up to 30 s. A missing or hung tool gives a message instead of empty text, so the
    // caller's check fails.
    if (!proceso.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run: ") + proceso.errorString();
    const QString salida =
        QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError());
    // A nonzero exit, or "error" or "warning" anywhere in the combined output, counts as invalid.
    // When the output is empty the exit code is returned, so a failure never comes back as empty
    // text.
    if (proceso.exitCode() != 0 || salida.contains(QLatin1String("error")) ||
        salida.contains(QLatin1String("warning")))
        return salida.isEmpty() ? QStringLiteral("exit code ") + QString::number(proceso.exitCode()) : salida;
    return {};
}

QStringList ComandoDeEntrada(const QString& archivoEntrada)
{
    QFile archivo(archivoEntrada);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    QString valor;
    // When several lines start with Exec=, the last one is used. A file with none yields an empty
    // list.
    for (const QByteArray& linea : archivo.readAll().split('\n')) {
        if (linea.startsWith("Exec="))
            valor = QString::fromUtf8(linea.mid(5));
    }
    // First the escapes of every string value, then the quoting of the Exec key.
    QString exec;
    // Undoes the general string escapes: \s, \n and \t become space, newline and tab, and any
    // other escaped character stands for itself. A lone backslash at the end is kept.
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor[i] == QLatin1Char('\\') && i + 1 < valor.size()) {
            const QChar siguiente = valor[++i];
            exec += siguiente == QLatin1Char('s')   ? QChar(' ')
                    : siguiente == QLatin1Char('n') ? QChar('\n')
                    : siguiente == QLatin1Char('t') ? QChar('\t')
                                                    : siguiente;
        } else {
            exec += valor[i];
        }
    }
    QStringList partes;
    QString actual;
    bool entreComillas = false;
    bool hayParte = false;
    // Splits on spaces outside double quotes; inside quotes a backslash takes the next character
    // literally. For example, `"/a b/\"c\"" /s` gives two parts: `/a b/"c"` and `/s`.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (entreComillas) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                actual += exec[++i];
            else if (c == QLatin1Char('"'))
                entreComillas = false;
            else
                actual += c;
        } else if (c == QLatin1Char('"')) {
            // An opening quote starts a part even when the quotes are empty, so `""` yields one
            // empty argument.
            entreComillas = hayParte = true;
        } else if (c == QLatin1Char(' ')) {
            // Runs of spaces add no empty parts, because hayParte stays false after the first
            // space.
            if (hayParte)
                partes << actual;
            actual.clear();
            hayParte = false;
        } else {
            actual += c;
            hayParte = true;
        }
    }
    if (hayParte)
        partes << actual;
    // "%%" is the Exec key's escape for a literal percent sign; other field codes such as %f are
    // left as they are.
    for (QString& parte : partes)
        parte.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return partes;
}
