#include "platform/profile.h"

#include "platform/profile_archivos.h"
#include "platform/system.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

bool EsBlanco(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView Recortar(QByteArrayView texto)
{
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && EsBlanco(texto[a]))
        ++a;
    while (b > a && EsBlanco(texto[b - 1]))
        --b;
    return texto.sliced(a, b - a);
}

// Case folding of Windows-1252 letters, so that "ÁREA" and "área" name the same section.
char Plegar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 32);
    switch (b) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

QByteArray Nombre(QByteArrayView nombre)
{
    const QByteArrayView recortado = Recortar(nombre);
    QByteArray plegado(recortado.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < recortado.size(); ++i)
        plegado[i] = Plegar(recortado[i]);
    return plegado;
}

// One line of the file: its text runs from `inicio` to `fin`, its line end (if any) up to `siguiente`.
struct Linea
{
    qsizetype inicio;
    qsizetype fin;
    qsizetype siguiente;
};

// The line that starts at `inicio` (before the end of `datos`). A line ends at "\r\n", "\r" or "\n".
Linea LineaDesde(QByteArrayView datos, qsizetype inicio)
{
    const qsizetype n = datos.size();
    qsizetype j = inicio;
    while (j < n && datos[j] != '\r' && datos[j] != '\n')
        ++j;
    qsizetype k = j;
    if (k < n && datos[k] == '\r')
        ++k;
    if (k < n && datos[k] == '\n' && (k == j || datos[k - 1] == '\r'))
        ++k;
    return {inicio, j, k};
}

QByteArrayView TextoDe(QByteArrayView datos, const Linea& l)
{
    return datos.sliced(l.inicio, l.fin - l.inicio);
}

enum class Tipo
{
    Otra,
    Seccion,
    Clave
};

struct LineaLeida
{
    Tipo tipo = Tipo::Otra;
    QByteArrayView nombre;
    QByteArrayView valor;
};

LineaLeida Leer(QByteArrayView linea)
{
    LineaLeida leida;
    const QByteArrayView texto = Recortar(linea);
    if (texto.startsWith('[')) {
        const qsizetype cierre = texto.indexOf(']');
        leida.tipo = Tipo::Seccion;
        leida.nombre = texto.sliced(1, (cierre < 0 ? texto.size() : cierre) - 1);
        return leida;
    }
    const qsizetype igual = texto.indexOf('=');
    if (igual < 0)
        return leida;
    leida.tipo = Tipo::Clave;
    leida.nombre = texto.first(igual);
    leida.valor = Recortar(texto.sliced(igual + 1));
    return leida;
}

// A hash of a name as Nombre folds it, made without building the folded name.
quint32 HashDeNombre(QByteArrayView nombre)
{
    quint32 h = 2166136261u;
    for (const char c : Recortar(nombre)) {
        h ^= static_cast<unsigned char>(Plegar(c));
        h *= 16777619u;
    }
    return h;
}

// True when `nombre` names what `plegado` (a name as Nombre gives it) names.
bool MismoNombre(QByteArrayView nombre, QByteArrayView plegado)
{
    const QByteArrayView recortado = Recortar(nombre);
    if (recortado.size() != plegado.size())
        return false;
    for (qsizetype i = 0; i < recortado.size(); ++i)
        if (Plegar(recortado[i]) != plegado[i])
            return false;
    return true;
}

// Where one section lies in the file: its "[name]" line, then its body up to the next section line.
struct Seccion
{
    quint32 hash;   // of its folded name
    quint32 linea;  // start of the section line
    quint32 cuerpo; // start of the line after it
    quint32 fin;    // start of the next section line, or the end of the file
};

// The parse of one file: its bytes and where each section lies, ordered by the hash of the name and
// then by place, so that the first of the sections of a name is found first. Keys are looked up by
// reading the section's few lines when asked; the parse thus costs little beyond the file itself,
// however many sections the file has.
struct Analisis
{
    QByteArray datos;
    std::vector<Seccion> secciones;

    explicit Analisis(QByteArray bytes) : datos(std::move(bytes))
    {
        const QByteArrayView vista(datos);
        for (qsizetype i = 0; i < vista.size();) {
            const Linea l = LineaDesde(vista, i);
            const LineaLeida leida = Leer(TextoDe(vista, l));
            if (leida.tipo == Tipo::Seccion) {
                if (!secciones.empty())
                    secciones.back().fin = static_cast<quint32>(l.inicio);
                secciones.push_back({HashDeNombre(leida.nombre), static_cast<quint32>(l.inicio),
                                     static_cast<quint32>(l.siguiente), static_cast<quint32>(vista.size())});
            }
            i = l.siguiente;
        }
        secciones.shrink_to_fit();
        std::sort(secciones.begin(), secciones.end(), [](const Seccion& a, const Seccion& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.linea < b.linea;
        });
    }

    // The first section of the folded name `plegado`, or null.
    const Seccion* Buscar(const QByteArray& plegado) const
    {
        const quint32 h = HashDeNombre(plegado);
        auto it = std::lower_bound(secciones.begin(), secciones.end(), h,
                                   [](const Seccion& s, quint32 valor) { return s.hash < valor; });
        const QByteArrayView vista(datos);
        for (; it != secciones.end() && it->hash == h; ++it)
            if (MismoNombre(Leer(TextoDe(vista, LineaDesde(vista, it->linea))).nombre, plegado))
                return &*it;
        return nullptr;
    }

    // The line of the first key of the folded name `plegado` in the section, or none.
    std::optional<Linea> LineaDeClave(const Seccion& seccion, const QByteArray& plegado) const
    {
        const QByteArrayView vista(datos);
        for (qsizetype i = seccion.cuerpo; i < qsizetype(seccion.fin);) {
            const Linea l = LineaDesde(vista, i);
            const LineaLeida leida = Leer(TextoDe(vista, l));
            if (leida.tipo == Tipo::Clave && MismoNombre(leida.nombre, plegado))
                return l;
            i = l.siguiente;
        }
        return std::nullopt;
    }
};

struct Guardado
{
    perfil::Firma firma;
    std::shared_ptr<const Analisis> analisis;
    // File times move in ticks of the coarse clock, so a program that rewrites the file in place within
    // the tick in which it was read leaves the signature unchanged. A parse is trusted on the signature
    // alone only when the file's last change lies in an earlier tick than the read; until then every
    // read compares the file's bytes with the ones parsed.
    bool fiable = false;
};

std::mutex mutexCache;
QHash<QString, Guardado> cache;
constexpr qsizetype kArchivosEnCache = 8;

void Guardar(const QString& ruta, Guardado guardado)
{
    if (cache.size() >= kArchivosEnCache && !cache.contains(ruta))
        cache.clear();
    cache.insert(ruta, std::move(guardado));
}

// The parse of `datos`, read from `ruta` with signature `firma`: the kept one when the bytes are the
// same, otherwise a new one, which is kept. Called with the cache locked.
std::shared_ptr<const Analisis> AnalisisDe(const QString& ruta, QByteArray datos, const perfil::Firma& firma)
{
    const bool fiable = perfil::CambioEnTickAnterior(firma);
    const auto guardado = cache.find(ruta);
    if (guardado != cache.end() && guardado->analisis->datos == datos) {
        guardado->firma = firma;
        guardado->fiable = fiable;
        return guardado->analisis;
    }
    // The old parse goes before the new one is made, so that the two are never held together.
    cache.remove(ruta);
    auto analisis = std::make_shared<const Analisis>(std::move(datos));
    Guardar(ruta, {firma, analisis, fiable});
    return analisis;
}

// The parse of the file as it is now, or null when there is no readable regular file.
std::shared_ptr<const Analisis> AnalisisActual(const QString& ruta)
{
    std::lock_guard bloqueo(mutexCache);
    perfil::Firma firma;
    if (!perfil::FirmaDe(ruta, firma)) {
        cache.remove(ruta);
        return nullptr;
    }
    const auto guardado = cache.constFind(ruta);
    if (guardado != cache.constEnd() && guardado->fiable && guardado->firma == firma)
        return guardado->analisis;

    QByteArray datos;
    if (perfil::LeerArchivoRegular(ruta, datos, firma) != perfil::Estado::Leido) {
        cache.remove(ruta);
        return nullptr;
    }
    return AnalisisDe(ruta, std::move(datos), firma);
}

QByteArray QuitarComillas(const QByteArray& valor)
{
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        return valor.sliced(1, valor.size() - 2);
    return valor;
}

QByteArray Cortar(QByteArray texto, int tamano)
{
    if (tamano <= 0)
        return {};
    if (texto.size() > tamano - 1)
        texto.truncate(tamano - 1);
    return texto;
}

bool NombreValido(QByteArrayView nombre, char prohibido)
{
    return !Recortar(nombre).isEmpty() && !nombre.contains('\r') && !nombre.contains('\n') &&
           !nombre.contains(prohibido);
}

// The file's bytes with `linea` put in place of the line from `desde` to `hasta`.
QByteArray Empalmar(QByteArrayView datos, qsizetype desde, qsizetype hasta, QByteArrayView linea)
{
    QByteArray nuevo;
    nuevo.reserve(datos.size() - (hasta - desde) + linea.size());
    nuevo.append(datos.first(desde)).append(linea).append(datos.sliced(hasta));
    return nuevo;
}

// The file's bytes with the key set: the rest of the file is copied unchanged. `analisis` is the
// parse of `datos`.
QByteArray ConClave(const Analisis& analisis, const QByteArray& seccion, const QByteArray& clave,
                    const QByteArray& linea)
{
    const QByteArray& datos = analisis.datos;
    const QByteArrayView vista(datos);
    const Seccion* s = analisis.Buscar(Nombre(seccion));
    if (!s) {
        QByteArray nuevo;
        nuevo.reserve(datos.size() + seccion.size() + linea.size() + 8);
        nuevo.append(datos);
        if (!nuevo.isEmpty() && !nuevo.endsWith('\n') && !nuevo.endsWith('\r'))
            nuevo += "\r\n";
        return nuevo.append('[').append(seccion).append("]\r\n").append(linea).append("\r\n");
    }
    if (const std::optional<Linea> l = analisis.LineaDeClave(*s, Nombre(clave)))
        return Empalmar(vista, l->inicio, l->fin, linea);

    // After the last line of the section that is not blank.
    Linea ultima = LineaDesde(vista, s->linea);
    for (qsizetype i = ultima.siguiente; i < qsizetype(s->fin);) {
        const Linea l = LineaDesde(vista, i);
        if (!Recortar(TextoDe(vista, l)).isEmpty())
            ultima = l;
        i = l.siguiente;
    }
    if (ultima.siguiente == ultima.fin) // the file ends without a line end
        return Empalmar(vista, ultima.fin, ultima.fin, "\r\n" + linea + "\r\n");
    return Empalmar(vista, ultima.siguiente, ultima.siguiente, linea + "\r\n");
}

// The key's line as it is written, or a null array when a name could not be written as a name. A line
// break in the value is written as a blank, so a value can never add lines of its own.
QByteArray LineaDeClave(const QByteArray& clave, const QByteArray& valor)
{
    // A key line beginning with "[" would read as a section line.
    if (!NombreValido(clave, '=') || Recortar(clave).startsWith('['))
        return {};
    QByteArray linea = clave + '=' + valor;
    linea.replace('\r', ' ').replace('\n', ' ');
    return linea;
}

struct ClaveNueva
{
    QByteArray clave;
    QByteArray linea;
};

bool ClavesDistintas(const std::vector<ClaveNueva>& claves)
{
    QSet<QByteArray> nombres;
    for (const ClaveNueva& c : claves)
        nombres.insert(Nombre(c.clave));
    return nombres.size() == qsizetype(claves.size());
}

struct SeccionNueva
{
    QByteArray seccion;
    std::vector<ClaveNueva> claves;
};

// The file's bytes with the keys of one section set in them.
QByteArray ConSeccion(std::shared_ptr<const Analisis> analisis, const SeccionNueva& nueva)
{
    const QByteArray& seccion = nueva.seccion;
    const std::vector<ClaveNueva>& claves = nueva.claves;
    QByteArray datos;
    if (!analisis->Buscar(Nombre(seccion)) && ClavesDistintas(claves)) {
        // A new section goes at the end as a whole, as key after key would put it, in one pass.
        qsizetype largo = analisis->datos.size() + seccion.size() + 6;
        for (const ClaveNueva& c : claves)
            largo += c.linea.size() + 2;
        datos.reserve(largo);
        datos.append(analisis->datos);
        if (!datos.isEmpty() && !datos.endsWith('\n') && !datos.endsWith('\r'))
            datos += "\r\n";
        datos.append('[').append(seccion).append("]\r\n");
        for (const ClaveNueva& c : claves)
            datos.append(c.linea).append("\r\n");
        return datos;
    }
    for (const ClaveNueva& c : claves) {
        datos = ConClave(*analisis, seccion, c.clave, c.linea);
        analisis = std::make_shared<const Analisis>(std::move(datos));
    }
    return analisis->datos;
}

// Sets the keys of the sections in the file, and keeps the parse of the new file, so that the next
// read does not read it again.
bool Grabar(const std::vector<SeccionNueva>& secciones, const QString& archivo)
{
    const QString ruta = RutaLocal(archivo);
    std::lock_guard bloqueo(mutexCache);
    QByteArray leidos;
    perfil::Firma firma;
    std::shared_ptr<const Analisis> analisis;
    switch (perfil::LeerArchivoRegular(ruta, leidos, firma)) {
    case perfil::Estado::Leido:
        analisis = AnalisisDe(ruta, std::move(leidos), firma);
        break;
    case perfil::Estado::Ausente:
        analisis = std::make_shared<const Analisis>(QByteArray());
        break;
    case perfil::Estado::Rechazado:
        // Not a regular file of ours (a link, a pipe, a device, a folder): it is left as it is.
        cache.remove(ruta);
        return false;
    }
    // Only the parse of the file written is kept: while the new bytes are made, the old ones are held
    // once, here.
    cache.remove(ruta);

    QByteArray datos;
    for (std::size_t i = 0; i < secciones.size(); ++i) {
        datos = ConSeccion(std::move(analisis), secciones[i]);
        if (i + 1 < secciones.size())
            analisis = std::make_shared<const Analisis>(std::move(datos));
    }
    analisis.reset();
    if (datos.size() > perfil::kTamanoMaximo || !perfil::ReemplazarArchivo(ruta, datos))
        return false;
    // The new file is compared byte for byte on its next read, as its change lies in the current tick.
    if (perfil::FirmaDe(ruta, firma))
        Guardar(ruta, {firma, std::make_shared<const Analisis>(std::move(datos)), false});
    return true;
}

} // namespace

QByteArray GetPrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave,
                                    const QByteArray& porDefecto, int tamano, const QString& archivo)
{
    if (const auto analisis = AnalisisActual(RutaLocal(archivo))) {
        if (const Seccion* s = analisis->Buscar(Nombre(seccion))) {
            const QByteArrayView vista(analisis->datos);
            if (const std::optional<Linea> l = analisis->LineaDeClave(*s, Nombre(clave)))
                return Cortar(QuitarComillas(Leer(TextoDe(vista, *l)).valor.toByteArray()), tamano);
        }
    }
    QByteArray defecto = porDefecto;
    while (defecto.endsWith(' '))
        defecto.chop(1);
    return Cortar(defecto, tamano);
}

bool ExisteArchivoPerfil(const QString& archivo)
{
    perfil::Firma firma;
    return perfil::FirmaDe(RutaLocal(archivo), firma) && firma.tamano <= perfil::kTamanoMaximo;
}

bool WritePrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave, const QByteArray& valor,
                                const QString& archivo)
{
    return GrabarClavesPerfil(seccion, {{clave, valor}}, archivo);
}

bool GrabarClavesPerfil(const QByteArray& seccion, const QList<QPair<QByteArray, QByteArray>>& claves,
                        const QString& archivo)
{
    return GrabarSeccionesPerfil({{seccion, claves}}, archivo);
}

bool GrabarSeccionesPerfil(const QList<ClavesDeSeccion>& secciones, const QString& archivo)
{
    if (secciones.isEmpty())
        return true;
    std::vector<SeccionNueva> nuevas;
    for (const ClavesDeSeccion& s : secciones) {
        if (!NombreValido(s.seccion, ']'))
            return false;
        SeccionNueva nueva{s.seccion, {}};
        for (const auto& [clave, valor] : s.claves) {
            QByteArray linea = LineaDeClave(clave, valor);
            if (linea.isNull())
                return false;
            nueva.claves.push_back({clave, std::move(linea)});
        }
        nuevas.push_back(std::move(nueva));
    }
    return Grabar(nuevas, archivo);
}

} // namespace platform
