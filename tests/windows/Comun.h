#pragma once
// What the Windows tests share: running a program of the system (reg.exe, or this test program again)
// and reading its output, and a private folder.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

struct Salida
{
    int codigo = -1;
    QString texto;
};

// Runs `programa` to its end (at most 60 s) and returns its exit code and standard output.
inline Salida Correr(const QString& programa, const QStringList& argumentos)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    Salida salida;
    if (!proceso.waitForFinished(60000)) {
        proceso.kill();
        proceso.waitForFinished();
        return salida;
    }
    salida.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    salida.texto = QString::fromLocal8Bit(proceso.readAllStandardOutput());
    return salida;
}

// The data of one value as `reg query` prints it, with its type; empty when the value is not there.
inline std::pair<QString, QString> ConsultarReg(const QString& clave, const QString& nombre)
{
    const Salida s =
        Correr(QStringLiteral("reg.exe"), {QStringLiteral("query"), clave, QStringLiteral("/v"), nombre});
    if (s.codigo != 0)
        return {};
    for (QString linea : s.texto.split(QLatin1Char('\n'))) {
        linea = linea.trimmed();
        // "<name>    REG_SZ    <data>": the name may hold blanks, the type does not.
        const qsizetype tipo = linea.indexOf(QStringLiteral("    REG_"));
        if (tipo < 0 || linea.left(tipo).trimmed().compare(nombre, Qt::CaseInsensitive) != 0)
            continue;
        const QString resto = linea.mid(tipo + 4);
        const qsizetype fin = resto.indexOf(QStringLiteral("    "));
        if (fin < 0)
            return {resto, QString()};
        return {resto.left(fin), resto.mid(fin + 4)};
    }
    return {};
}
