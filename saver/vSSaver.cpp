#include "saver/vSSaver.h"

#include "platform/shell.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDateTime>

#include <random>

bool NoHayTesvos = false;
QVector<qint16> Posiciones;
QStringList ArchivosHTML;
QStringList Renglones;
qint32 UltimoRenglon = 0;

namespace {

const QString kSaltoLinea = QStringLiteral("\r\n");

qint16 UltimoIndice()
{
    return static_cast<qint16>(Posiciones.size() - 1);
}

// Random rotation: any catalogued tesvo other than the one shown last. The generator is seeded once
// from the clock and the system's entropy: reseeding from a millisecond clock at every choice would
// repeat the same draws for choices made within one millisecond.
qint16 Elegir_Al_Azar(qint16 actual)
{
    const qint16 U = UltimoIndice();
    int presentes = 0;
    for (qint16 k = 1; k <= U; ++k)
        presentes += Tesvo_Presente(k) ? 1 : 0;
    if (presentes == 1 && Tesvo_Presente(actual))
        return actual;
    static std::mt19937 generador(
        static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch() ^ std::random_device{}()));
    std::uniform_real_distribution<double> azar(0.0, 1.0);
    for (;;) {
        const auto n = static_cast<qint16>(U * azar(generador) + 1);
        if (Tesvo_Presente(n) && n != actual)
            return n;
    }
}

qint16 Siguiente_En_Orden(qint16 actual)
{
    if (actual == 0)
        return 1;
    const qint16 U = UltimoIndice();
    qint16 n = static_cast<qint16>(actual + 1);
    while (!Tesvo_Presente(n)) {
        ++n;
        if (n > U)
            n = 1;
    }
    return n;
}

} // namespace

void Cargar_Catalogo()
{
    NoHayTesvos = false;
    Posiciones.clear();
    ArchivosHTML = QStringList{QString()};
    const ListaCatalogo lista = Enumerar_Catalogo_Salvapantallas(Opciones.DirectorioArchivos);
    if (!lista.existe) {
        NoHayTesvos = true;
        return;
    }
    Posiciones = QVector<qint16>(qMax<qint32>(lista.ultimo, 0) + 2, 0);
    for (const EntradaCatalogo& entrada : lista.entradas) {
        if (entrada.numero < 1 || entrada.numero >= Posiciones.size() - 1)
            continue;
        ArchivosHTML << entrada.archivoHTML;
        Posiciones[entrada.numero] = static_cast<qint16>(ArchivosHTML.size() - 1);
    }
    if (ArchivosHTML.size() == 1)
        NoHayTesvos = true;
}

bool Toca_Descargar()
{
    const QDate hoy = platform::Hoy();
    const QDate inutil = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Inutil);
    const QDate exitoso = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Exitoso);
    return inutil.addDays(2) <= hoy && Opciones.DLArchivos && exitoso <= hoy;
}

void Iniciar_Descargador()
{
    platform::EjecutarPrograma(Opciones.DirectorioArchivos + QStringLiteral("\\Halvex.exe"),
                               {QStringLiteral("/s"), QStringLiteral("/n")}, Opciones.DirectorioArchivos);
}

bool Tesvo_Presente(qint16 n)
{
    return n >= 1 && n <= UltimoIndice() && Posiciones[n] > 0;
}

qint16 Elegir_Tesvo(qint16 n)
{
    const qint16 A = Opciones.TesvoActual;
    const qint16 F = Opciones.TesvoAMostrar;
    const qint16 U = UltimoIndice();
    if (n != A && n != F) {
        if (F != 0)
            Opciones.TesvoAMostrar = n;
    } else if (F != 0) {
        n = F;
    } else if (Opciones.OrdenRotacion != 0) {
        n = Siguiente_En_Orden(A);
    } else {
        n = Elegir_Al_Azar(A);
    }
    // An absent number settles on the nearest catalogued one below it; past the end it starts at 1.
    while (!Tesvo_Presente(n)) {
        if (n > U) {
            n = 1;
        } else {
            --n;
            if (n < 1)
                n = U;
        }
    }
    return n;
}

QString Cortar_Lineas(const QString& texto, int anchoArea, const std::function<int(const QString&)>& ancho)
{
    QString t = texto;
    qsizetype a = 0; // start of the line being examined
    for (;;) {
        if (a >= t.size() - 1)
            return t;
        const qsizetype p = t.indexOf(kSaltoLinea, a);
        qsizetype limite; // a blank before this index may become the break
        qsizetype fin;    // end of the line being examined
        if (p >= 0) {
            if (ancho(t.mid(a, p - a)) <= anchoArea) {
                a = p + 2;
                continue;
            }
            limite = p;
            fin = p;
        } else {
            if (ancho(t.mid(a)) <= anchoArea)
                return t;
            limite = t.size() - 1;
            fin = t.size();
        }
        qsizetype corte = -1;
        for (qsizetype d = t.indexOf(QLatin1Char(' '), a);
             d >= 0 && d < limite && ancho(t.mid(a, d - a)) < anchoArea;
             d = t.indexOf(QLatin1Char(' '), d + 1))
            corte = d;
        if (corte >= 0) {
            t.replace(corte, 1, kSaltoLinea);
            a = corte + 2;
            continue;
        }
        // A word wider than the whole area: cut it after the last character that still fits.
        qsizetype cabe = 1;
        qsizetype hasta = fin - a - 1;
        while (cabe < hasta) {
            const qsizetype medio = (cabe + hasta + 1) / 2;
            if (ancho(t.mid(a, medio)) <= anchoArea)
                cabe = medio;
            else
                hasta = medio - 1;
        }
        t.insert(a + cabe, kSaltoLinea);
        a += cabe + 2;
    }
}

void Separar_Lineas(const QString& texto)
{
    Renglones = texto.split(kSaltoLinea);
    UltimoRenglon = static_cast<qint32>(Renglones.size() - 1);
}
