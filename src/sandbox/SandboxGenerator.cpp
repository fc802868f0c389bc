/*
 * Fills an existing sandbox with a large, made-up hospital unit. generate opens the databases
 * through Db, starts one transaction and runs the steps of kSteps over a shared Fill, which
 * carries the random sequence, the tally and the visits. fillPatients makes the visits that
 * charges and treatments hang on, and the reversals read the charges back from the database, so
 * the order of the steps matters. Numbers continue from the counters or rows already there, which
 * lets a second run add to the first. addReversals and addWalkIns do one such job in a transaction
 * of their own.
 */
#include "SandboxGenerator.h"

#include "SandboxCreator.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteBackend.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {
// Surnames of Spanish origin, common across the islands.
const char *const kSpanish[] = {
    "SANTOS", "REYES", "CRUZ", "BAUTISTA", "OCAMPO", "GARCIA", "MENDOZA", "TORRES", "TOMAS", "ANDRADA",
    "CASTILLO", "FLORES", "VILLANUEVA", "RAMOS", "CASTRO", "RIVERA", "AQUINO", "NAVARRO", "SALAZAR", "MERCADO",
    "DE LEON", "DELA CRUZ", "DE GUZMAN", "DEL ROSARIO", "SAN JUAN", "GONZALES", "LOPEZ", "HERNANDEZ", "PEREZ",
    "FERNANDEZ", "DIAZ", "MORALES", "JIMENEZ", "ROMERO", "ALVAREZ", "DOMINGO", "PASCUAL", "SORIANO", "VALDEZ",
    "ROXAS", "ESPIRITU", "SALVADOR", "JAVIER", "IGNACIO", "CABRERA", "ALCANTARA", "BELTRAN", "ESPINOSA", "VELASCO",
    "AGUILAR", "MANALO", "MIRANDA", "ROSALES", "SARMIENTO", "TOLENTINO", "VALENZUELA", "ZAMORA", "MEDINA", "ORTIZ",
    "ABAD", "ACOSTA", "ADRIANO", "AGUSTIN", "ALBANO", "ALONZO", "AMADOR", "ARCEO", "ARELLANO", "AVILA", "BARRIENTOS",
    "BENITEZ", "BUENAVENTURA", "CALDERON", "CAMPOS", "CARPIO", "CORPUZ", "CUEVAS", "DAVID", "DEL MUNDO", "ESGUERRA",
    "ESTRADA", "EUGENIO", "FAJARDO", "FRANCISCO", "GALANG", "GATCHALIAN", "GUEVARRA", "LACSON", "LEGASPI", "LORENZO",
    "LUCERO", "MACASAET", "MALLARI", "MARQUEZ", "MATEO", "NATIVIDAD", "NIEVES", "OLIVARES", "PADILLA", "PANGANIBAN",
    "QUIZON", "REGALADO", "ROQUE", "SAMSON", "SEVILLA", "SISON", "TAMAYO", "UMALI", "VELASQUEZ", "VERGARA", "YBANEZ"};
// Native surnames are built from syllables, so the unit has thousands of distinct ones and
// a last-name prefix finds a handful of people.
const char *const kStart[] = {"MA", "DI", "PA", "BA", "CA", "SA", "LA", "TA", "GA", "DA", "MAG", "MAC", "PAN", "DUM", "LAC"};
// lastName splits a number by the sizes of these syllable lists: 15 starts, 12 middles and 14 ends
// give its divisors 15, 180 and 2520. A list that grows or shrinks needs those divisors changed
// with it.
const char *const kMiddle[] = {"GA", "BA", "LI", "NA", "TU", "RA", "SI", "MO", "LU", "CA", "PA", "YA"};
const char *const kEnd[] = {"BAN", "YAG", "AEG", "GIBA", "NUA", "LAN", "NGAL", "MAN", "TOC", "PIT", "WIS", "GUIT", "LIG", "BAYAN"};
const char *const kFirstMale[] = {"JUAN", "JOSE", "ANTONIO", "RAMON", "EDUARDO", "ROGELIO", "DANILO", "ERNESTO", "FERDINAND",
                                  "NOEL", "ROMEO", "ARTURO", "VIRGILIO", "ROBERTO", "MANUEL", "RICARDO", "BENJAMIN", "GERARDO",
                                  "MARK ANTHONY", "JOHN PAUL", "CHRISTIAN", "JERICHO", "RENATO", "ALFREDO", "CARLITO"};
const char *const kFirstFemale[] = {"MARIA", "ELENA", "CORAZON", "LUZVIMINDA", "TERESITA", "ROSARIO", "ISABEL", "AMELIA",
                                    "JOSEFINA", "CARMELITA", "LEONORA", "PERLA", "LOURDES", "CECILIA", "LILIA", "MARITES",
                                    "SOCORRO", "ROSALINDA", "ANGELICA", "KRISTINE", "MARY GRACE", "JOCELYN", "MYLENE", "EVANGELINE"};
const char *const kStreets[] = {"Rizal St.", "Mabini St.", "Bonifacio St.", "Luna St.", "Burgos St.", "Del Pilar St.", "Quezon Ave.",
                                "Aguinaldo St.", "Jacinto St.", "MacArthur Hwy."};
const char *const kBarangays[] = {"Poblacion", "San Roque", "Malapit", "Sto. Cristo", "Bitas", "San Vicente", "Sabang", "Dolores",
                                  "San Nicolas", "Bagong Sikat", "Culiat", "Sapang"};
const char *const kZip[] = {"3106", "3100", "3107", "3000", "3020", "2000", "2300", "1100"};
const char *const kRooms[] = {"101", "102", "201", "202", "305", "306", "401", "402", "501", "502", "601", "602", "701", "801"};
const char *const kDoctors[] = {"D001", "D002", "D003", "D004", "D005", "D006", "D007", "D008", "D009", "D010"};
// An entry listed twice is drawn twice as often, here two times in seven.
const char *const kCompanies[] = {"", "", "PHILHEALTH", "PHILHEALTH", "MAXICARE", "INTELLICARE", "MEDICARD"};
// Taken in turn and not at random: of eight new revenues in a row, three fall in HC and one in
// each other section.
const char *const kSections[] = {"HC", "HC", "HC", "LB", "LBS", "XR", "US", "HCX"};
const char *const kServiceWords[] = {"HEMODIALYSIS", "DIALYZER", "CATHETER", "FISTULA", "BLOOD", "SERUM", "PLASMA", "RENAL",
                                     "CHEST", "KIDNEY", "URINE", "ELECTROLYTE", "VASCULAR", "ACCESS"};
const char *const kServiceKinds[] = {"SESSION", "REPROCESSING", "INSERTION", "CARE", "PANEL", "STUDY", "CULTURE", "TEST",
                                     "MONITORING", "ASSESSMENT", "PROCEDURE", "DRESSING"};
// Fixed codes for the charge and assessment lines. The codes that fillMedicines adds are not drawn
// there.
const char *const kSupplies[] = {"S5201", "S5202", "S5203", "S5204", "S5205"};
const char *const kMedicines[] = {"M0101", "M0102", "M0103", "M0104", "M0105", "M0106"};

// Gives the length of a real array at compile time. A plain pointer does not compile, so a list
// cannot be measured wrongly by mistake.
template <typename T, size_t N>
constexpr size_t count(T (&)[N]) { return N; }

// The sandbox opened as the program opens it (one commit over all the files it fills),
// with the statements of the fill prepared once.
class Db
{
public:
    // Page cache of each file while filling, in KiB: the pages a large fill touches stay
    // in memory until the commit instead of spilling into the files half way.
    static constexpr int kCacheKiBPerFile = 65536;

    explicit Db(const QString &folder) : m_backend(folder), m_db(m_backend.handle())
    {
        // A negative cache_size is read as KiB and not as pages: 65536 gives each database file 64
        // MiB. The setting belongs to this connection and is gone when it closes.
        for (const QString &name : SqliteBackend::databaseNames())
            exec(QStringLiteral("PRAGMA \"%1\".cache_size = -%2").arg(name).arg(kCacheKiBPerFile).toUtf8().constData());
    }
    // Runs before the members are destroyed, so the statements are finalized while the backend
    // still holds the connection open.
    ~Db()
    {
        for (sqlite3_stmt *st : m_statements)
            sqlite3_finalize(st);
    }
    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw DbError(DbError::Statement, QStringLiteral("Filling the sandbox failed: %1").arg(msg));
        }
    }
    // The returned statement belongs to Db, so callers must not finalize it. It is meant to be
    // bound and stepped many times, which is what the persistent flag tells SQLite.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw DbError(DbError::Statement, QStringLiteral("Filling the sandbox failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        m_statements.push_back(st);
        return st;
    }
    static void bind(sqlite3_stmt *st, int i, const QByteArray &v)
    {
        // SQLite copies the text here, because callers mostly pass temporaries that are gone
        // before the step.
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    // No copy is made: the text must stay alive until the statement has been stepped. Literals and
    // the name tables do; a pointer into a QByteArray needs its owner kept that long.
    static void bind(sqlite3_stmt *st, int i, const char *v) { sqlite3_bind_text(st, i, v, -1, SQLITE_STATIC); }
    static void bind(sqlite3_stmt *st, int i, double v) { sqlite3_bind_double(st, i, v); }
    static void bindNull(sqlite3_stmt *st, int i) { sqlite3_bind_null(st, i); }
    // Runs a statement once and makes it ready for the next row. The reset keeps the bound values,
    // so a parameter that is not bound again repeats its last value. The text says what was being
    // done and ends up in the error message.
    void step(sqlite3_stmt *st, const QByteArray &what)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // The low byte is the basic code under an extended one: a failed write may come as
            // 778, and 778 & 0xff is 10, SQLITE_IOERR. Without the mask such errors would miss the
            // test below.
            const int code = rc & 0xff;
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            // Trouble with the file or the disk is reported as NotOpen, apart from mistakes in a
            // statement.
            if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_FULL)
                throw DbError(DbError::NotOpen, QStringLiteral("The sandbox cannot be written (%1).").arg(msg));
            throw DbError(DbError::Statement, QStringLiteral("Filling the sandbox failed while %1: %2").arg(QString::fromUtf8(what), msg));
        }
    }
    // The column names of a table, in their order.
    std::vector<QByteArray> columns(const char *database, const char *table)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("PRAGMA \"") + database + "\".table_info(\"" + table + "\")";
        // A failed prepare leaves st null, so the answer is an empty list. fillTreatments would
        // then build an INSERT without columns, and its prepare throws.
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
        std::vector<QByteArray> names;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return names;
    }
    // Answers one number from a query. A failed query, no row and a NULL, such as max() over an
    // empty table, come back as 0, so callers put a lower bound on the result or add it to a base.
    qint64 scalar(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        qint64 v = 0;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

private:
    // Must stay declared before m_db, which is initialized from its handle.
    SqliteBackend m_backend;
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// Splits the seconds into whole days and the rest of a day: 90061 is one day and 3661 seconds,
// giving "2024-01-02 01:01:01". The text sorts in time order, and SQLite's datetime(), used for
// the reversals, can read it. The seconds must not be negative, or the clock part would be too.
QByteArray isoDateTime(qint64 seconds)
{
    // Seconds since 2024-01-01 00:00:00, as ISO text (no time zone: the unit's own clock).
    const QDate d = QDate(2024, 1, 1).addDays(seconds / 86400);
    const int s = int(seconds % 86400);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), s / 3600, s / 60 % 60, s % 60);
    return QByteArray(text);
}

// One admission or out-patient visit as fillPatients wrote it, kept in memory so that later steps
// can copy its numbers, room and doctor without asking the database. Walk-in patients get none.
struct Visit
{
    QByteArray idNum, hospNum, room, doctor;
    qint64 admitted = 0;   // seconds since 2024-01-01
    bool inPatient = true;
};

// A believable value for one field of a treatment record, chosen by the field's name:
// times, pressures, rates, temperatures and weights as the unit writes them, ticked
// choices as "1" or "0", and the free-text companions mostly empty.
QByteArray treatmentValue(const QByteArray &column, std::mt19937 &rng, const Visit &v, qint64 recordNo, qint64 when)
{
    // The cast keeps the remainder unsigned, so the result is from 0 to n - 1; n must be above 0.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto number = [](double x, int decimals) { return QByteArray::number(x, 'f', decimals); };
    auto clock = [&] {
        // Gives a time from 07:00 AM to 05:59 PM. The hour formula turns 0 to 23 into 1 to 12:
        // hour 12 gives (12 + 11) % 12 + 1 = 12, and hour 13 gives 1, so 780 minutes reads "01:00
        // PM".
        const int minutes = 7 * 60 + pick(11 * 60);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d %s", (minutes / 60 + 11) % 12 + 1, minutes % 60, minutes < 720 ? "AM" : "PM");
        return QByteArray(text);
    };
    // Names are compared in lower case, and the first test that fits wins. A new test for a narrow
    // name has to stand above any prefix or suffix test that would also match it.
    const QByteArray c = column.toLower();
    if (c == "hospnum")
        return v.hospNum;
    if (c == "idnum")
        return v.idNum;
    // Built from the running record number, so rows of one run differ here: record 42 gives
    // "HD-0000042".
    if (c == "requestnum")
        return "HD-" + QByteArray::number(recordNo).rightJustified(7, '0');
    if (c == "dialysisnumber")
        return QByteArray::number(1 + pick(300));
    if (c == "machinenumber")
        return "M" + QByteArray::number(1 + pick(12));
    if (c == "patienttype")
        return v.inPatient ? "I" : "O";
    if (c == "resultdate")
        return isoDateTime(when);
    if (c == "userid")
        return QByteArray::number(1001 + pick(3));
    if (c.startsWith("hdnurse") || c.endsWith("nurse"))
        return QByteArray(kFirstFemale[pick(int(count(kFirstFemale)))]) + " RN";
    if (c.startsWith("time") || c.startsWith("hdstart") || c.startsWith("hdend"))
        return clock();
    // About one field in eight is filled, the rest stay empty. The event text mentions the same
    // kind of column family, so the name decides between a clock time and the note.
    if (c.startsWith("intradialytictime") || c.startsWith("intradialyticevent"))
        return pick(8) == 0 ? (c.contains("time") ? clock() : QByteArray("HYPOTENSION, NSS 100 ML GIVEN")) : QByteArray();
    if (c.startsWith("bp"))
        return QByteArray::number(100 + pick(60)) + '/' + QByteArray::number(60 + pick(30));
    if (c.startsWith("cr"))
        return QByteArray::number(60 + pick(40));
    if (c.startsWith("rr"))
        return QByteArray::number(14 + pick(10));
    if (c.startsWith("temp"))
        return number(36.0 + pick(15) / 10.0, 1);
    if (c == "dryweight" || c.startsWith("wtpre") || c.startsWith("wtpost"))
        return number(45.0 + pick(400) / 10.0, 1);
    if (c.startsWith("bfr") || c == "dfr")
        return QByteArray::number(250 + pick(6) * 25);
    // One range serves three kinds of column, and the sign sets them apart: a draw of 20 gives
    // -100 for a name starting with "ap" and 100 for the other two.
    if (c.startsWith("ap") || c.startsWith("vp") || c.startsWith("tmp"))
        return QByteArray::number((c.startsWith("ap") ? -1 : 1) * (80 + pick(120)));
    if (c == "ufv")
        return number(1.0 + pick(30) / 10.0, 1);
    if (c == "duration")
        return "4 HRS";
    if (c == "heparin")
        return QByteArray::number(1000 + pick(4) * 500) + " U";
    if (c.startsWith("dialysate"))
        return QByteArray::number(pick(140));
    if (c.endsWith("text") || c.endsWith("remarks") || c.endsWith("orders") || c.endsWith("data")
        || c == "txparameters" || c.startsWith("dialyzer") || c == "bloodlineuse" || c == "bath")
        return pick(4) == 0 ? QByteArray("AS ORDERED, SEE CHART") : QByteArray();
    // Any column not named above is taken as a tick box, ticked about one time in three. A new
    // column of the table therefore gets a value without a change here.
    return pick(3) == 0 ? "1" : "0";
}
} // namespace

// The same index gives the same name, with no state kept. Callers pass random numbers, so the
// shares hold over many people: index 0 gives "SANTOS", index 12 "REYES".
QString SandboxGenerator::lastName(quint32 index)
{
    // One in twelve people carries a common Spanish surname, the rest a native one.
    if (index % 12 == 0)
        return QString::fromLatin1(kSpanish[(index / 12) % count(kSpanish)]);
    const quint32 n = index * 2654435761u;   // spread neighbouring indexes apart
    // Reads start, middle and end from one number like digits of mixed size. For index 1, n is
    // 2654435761: n % 15 = 1 is "DI", n / 15 % 12 = 4 is "TU", n / 180 % 14 = 7 is "MAN", so the
    // name is "DITUMAN". The product above may wrap at 32 bits, which is well defined for unsigned
    // numbers.
    const quint32 s = n % count(kStart), m = (n / 15) % count(kMiddle), e = (n / 180) % count(kEnd);
    QString name = QString::fromLatin1(kStart[s]) + QString::fromLatin1(kMiddle[m]) + QString::fromLatin1(kEnd[e]);
    // The next digit puts a second start syllable in front of about a third of these names: 15
    // times as many combinations for the longer ones. For index 1 it is 1053347 % 3 = 2, so
    // nothing is added.
    if ((n / 2520) % 3 == 0)
        name = QString::fromLatin1(kStart[(n / 7560) % count(kStart)]) + name;
    return name;
}

namespace {
// Binds ?1 to ?10 of the patient insert (hospital number, names, sex, birth date, civil
// status, street, barangay, address code) for one generated person, and answers the
// moment of the person's first visit, in seconds within the span.
qint64 bindPerson(sqlite3_stmt *pat, const QByteArray &hosp, std::mt19937 &rng, qint64 span)
{
    auto pick = [&rng](size_t n) { return size_t(rng() % n); };
    const bool male = pick(2) == 0;
    // span must be above 0 and should fit in 32 bits, since a draw does not go beyond that; three
    // years are 94608000 seconds.
    const qint64 admitted = qint64(pick(size_t(span)));
    // The latest birth date this can give is in February 2017, so a person is born before the
    // first possible visit in 2024.
    const QDate birth = QDate(1935, 1, 1).addDays(qint64(pick(30000)));
    Db::bind(pat, 1, hosp);
    // Last and middle name are separate draws from the same set of surnames.
    Db::bind(pat, 2, SandboxGenerator::lastName(quint32(rng())).toLatin1());
    Db::bind(pat, 3, male ? kFirstMale[pick(count(kFirstMale))] : kFirstFemale[pick(count(kFirstFemale))]);
    Db::bind(pat, 4, SandboxGenerator::lastName(quint32(rng())).toLatin1());
    Db::bind(pat, 5, male ? "M" : "F");
    Db::bind(pat, 6, birth.toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
    Db::bind(pat, 7, QByteArray::number(qint64(pick(6))));
    Db::bind(pat, 8, QByteArray::number(qint64(1 + pick(250))) + ' ' + kStreets[pick(count(kStreets))]);
    Db::bind(pat, 9, kBarangays[pick(count(kBarangays))]);
    Db::bind(pat, 10, kZip[pick(count(kZip))]);
    // Parameters from 11 on are left to the caller, because the two patient inserts differ there:
    // fillPatients binds kind and date, addWalkIns the date alone.
    return admitted;
}
} // namespace

namespace {
// What every fill step works with: the open sandbox, the one random sequence (the same
// counts always give the same unit), the counts asked for, the tally, and the visits made
// so far, for the steps that hang records on them.
struct Fill
{
    Fill(Db &d, const SandboxGenerator::Counts &c, SandboxGenerator::Result &r) : db(d), counts(c), result(r) {}
    Db &db;
    const SandboxGenerator::Counts &counts;
    SandboxGenerator::Result &result;
    // The fixed seed makes runs repeatable. Steps share the sequence, so one more draw anywhere
    // changes what is generated after it.
    std::mt19937 rng{20261218u};
    // Filled by fillPatients. It starts empty in each run, so charges and treatments go to visits
    // of this run and not to earlier ones.
    std::vector<Visit> visits;
    size_t pick(size_t n) { return size_t(rng() % n); }
};

// Adds billable services in the sections of kSections, with eight rates each.
void fillRevenues(Fill &f)
{
    Db &db = f.db;
    const SandboxGenerator::Counts &counts = f.counts;
    SandboxGenerator::Result &result = f.result;
    auto pick = [&f](size_t n) { return f.pick(n); };
    // Other revenues, numbered after the seeded ones.
    sqlite3_stmt *rev = db.prepare(
        "INSERT INTO build_file.tbCoOtherRevenue (SectionID, ItemID, OtherRevenue, RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // Numbered after every row already there, so a second run adds new codes.
    const qint64 revBase = 100000 + db.scalar("SELECT count(*) FROM build_file.tbCoOtherRevenue");
    for (qint64 i = 0; i < counts.revenues; ++i) {
        const char *section = kSections[i % count(kSections)];
        // With 12 rows in the table and i = 0 the code is "HC100012". A later run counts the new
        // rows too, so its numbers start above these.
        const QByteArray item = QByteArray(section) + QByteArray::number(revBase + i);
        const QByteArray name = QByteArray(kServiceWords[pick(count(kServiceWords))]) + ' '
                                + kServiceKinds[pick(count(kServiceKinds))] + ' ' + QByteArray::number(i + 1);
        Db::bind(rev, 1, section);
        Db::bind(rev, 2, item);
        Db::bind(rev, 3, name);
        // A base from 100 to 3050 in steps of 50. The rates below rise by 6 percent of it at a
        // time: 1000 gives 1000, 1060 and so on up to 1420.
        const double base = double(100 + pick(60) * 50);
        for (int c = 0; c < 8; ++c)
            Db::bind(rev, 4 + c, base * (1.0 + 0.06 * c));
        db.step(rev, "adding other revenues");
        ++result.revenues;
    }
}

// Words for the generic name; strength and form are put behind it, as in "HEPARIN 250MG VIAL".
const char *const kDrugWords[] = {"HEPARIN", "EPOETIN", "IRON SUCROSE", "CALCITRIOL", "SEVELAMER", "AMLODIPINE",
                                  "FUROSEMIDE", "OMEPRAZOLE", "PARACETAMOL", "CEFUROXIME", "INSULIN", "FOLIC ACID",
                                  "VITAMIN B COMPLEX", "SODIUM BICARBONATE", "CALCIUM CARBONATE", "LOSARTAN"};
const char *const kDrugForms[] = {"TAB", "CAP", "VIAL", "AMPULE", "SYRUP", "SACHET"};
const char *const kSupplyWords[] = {"DIALYZER", "BLOODLINE SET", "FISTULA NEEDLE", "GAUZE", "SYRINGE", "GLOVES",
                                    "TRANSDUCER PROTECTOR", "CATHETER", "ACID CONCENTRATE", "BICARBONATE CONCENTRATE"};

// Centavos as the decimal text the database keeps: no rounding on the way in.
QByteArray priceText(qint64 cents)
{
    // The padding keeps the second decimal in place: 1905 gives "19.05", not "19.5". Amounts must
    // not be negative, since the remainder would then carry a sign of its own.
    return QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// Medicines at the pharmacy (location "1", codes M...) and dialysis supplies (location
// "52", codes S...), numbered after the rows already there; every tenth is also stocked at
// the other location, as heparin is.
void fillMedicines(Fill &f)
{
    Db &db = f.db;
    sqlite3_stmt *st = db.prepare(
        "INSERT INTO INVENTORY.tbInvMaster (ItemID, LocationID, ItemName, GenericName, SellingPriceIn, SellingPriceOut, OnHand) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // Counts rows, and an item stocked at two locations has two, so the next run may skip some
    // numbers but does not reuse one.
    const qint64 base = 200000 + db.scalar("SELECT count(*) FROM INVENTORY.tbInvMaster");
    for (qint64 i = 0; i < f.counts.medicines; ++i) {
        // Every third item is a supply, the other two are medicines.
        const bool supply = i % 3 == 2;
        const QByteArray code = QByteArray(supply ? "S" : "M") + QByteArray::number(base + i);
        const QByteArray generic = supply ? kSupplyWords[f.pick(count(kSupplyWords))] : kDrugWords[f.pick(count(kDrugWords))];
        const QByteArray name = generic + ' ' + QByteArray::number(qint64(5 + f.pick(200)) * 5)
                                + (supply ? QByteArray(" PCS") : QByteArray("MG ") + kDrugForms[f.pick(count(kDrugForms))]);
        const qint64 cents = qint64(50 + f.pick(400000));
        // The usual location comes first and the other one second; the loop below takes the second
        // just for every tenth item. Item 20 is a supply and a tenth one, so it gets a row at "52"
        // and then one at "1".
        const char *locations[2] = {supply ? "52" : "1", supply ? "1" : "52"};
        for (int l = 0; l < (i % 10 == 0 ? 2 : 1); ++l) {
            Db::bind(st, 1, code);
            Db::bind(st, 2, locations[l]);
            Db::bind(st, 3, name);
            Db::bind(st, 4, generic);
            Db::bind(st, 5, priceText(cents));
            // Five percent under the other price, with the cut rounded down to a whole centavo:
            // 1999 less 99 gives "19.00".
            Db::bind(st, 6, priceText(cents - cents / 20));
            Db::bind(st, 7, double(f.pick(2000)));
            db.step(st, "adding medicines and supplies");
        }
        // Counts items and not rows, so the tally matches the number asked for.
        ++f.result.medicines;
    }
}

// Writes the patients and, for those who are not walk-ins, one admission or out-patient visit
// each, which it also remembers in f.visits for the later steps.
void fillPatients(Fill &f)
{
    Db &db = f.db;
    const SandboxGenerator::Counts &counts = f.counts;
    SandboxGenerator::Result &result = f.result;
    auto &rng = f.rng;
    auto pick = [&f](size_t n) { return f.pick(n); };
    std::vector<Visit> &visits = f.visits;
    // Patients with their admissions (numeric numbers), visits (digits + "B") or walk-in
    // registrations ("W" numbers).
    sqlite3_stmt *pat = db.prepare(
        "INSERT INTO PATIENT_DATA.tbPatient (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, "
        "HouseStreet, Barangay, ZipCode, PatientKind, CreatedDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7, ?8, ?9, ?10, ?11, ?12)");
    sqlite3_stmt *adm = db.prepare(
        "INSERT INTO PATIENT_DATA.tbAdmission (IdNum, HospNum, AdmDate, RoomID, AttendingDoctorID, AccountNum, Company, BillingDate, DcrDate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    sqlite3_stmt *opd = db.prepare(
        "INSERT INTO PATIENT_DATA.tboutpatient (idnum, HospNum, AdmDate, DoctorID1, AccountNum, Company, BillingDate, DcrDate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Starts one above the highest number in use, and at 100001 at the lowest. Only kind "R" is
    // looked at, because walk-in numbers start with a letter and would be cast to 0.
    const qint64 hospBase = qMax<qint64>(db.scalar("SELECT max(CAST(HospNum AS INTEGER)) FROM PATIENT_DATA.tbPatient WHERE PatientKind = 'R'"), 100000) + 1;
    const qint64 admBase = qMax<qint64>(db.scalar("SELECT max(CAST(IdNum AS INTEGER)) FROM PATIENT_DATA.tbAdmission"), 100000) + 1;
    // Out-patient numbers end in a letter, so the last character is cut off before the highest is
    // found: "100007B" counts as 100007, and the next visit is 100008.
    const qint64 opdBase = qMax<qint64>(db.scalar("SELECT max(CAST(substr(idnum, 1, length(idnum) - 1) AS INTEGER)) FROM PATIENT_DATA.tboutpatient"), 100000) + 1;
    // Walk-in numbers come from a counter table instead of the highest one in use; the counter is
    // written back after the loop.
    qint64 walkIn = qMax<qint64>(db.scalar("SELECT NextNum FROM PATIENT_DATA.tbWalkInNum"), 1);
    const qint64 span = qint64(3) * 365 * 86400;   // three years of visits, up to the end of 2026
    visits.reserve(size_t(counts.patients));
    qint64 admNo = admBase, opdNo = opdBase, hospNo = hospBase;
    for (qint64 i = 0; i < counts.patients; ++i) {
        // One patient in ten is a walk-in, with a "W" number of six digits and its own sequence.
        const bool walk = pick(10) == 0;
        const QByteArray hosp = walk ? "W" + QByteArray::number(walkIn++).rightJustified(6, '0') : QByteArray::number(hospNo++);
        const qint64 admitted = bindPerson(pat, hosp, rng, span);
        Db::bind(pat, 11, walk ? "W" : "R");
        Db::bind(pat, 12, isoDateTime(admitted));
        db.step(pat, "adding patients");
        ++result.patients;
        // Walk-ins stop here: no admission, no Visit, and so no charges or treatments.
        if (walk)
            continue;
        // Older accounts are billed; the most recent are still open.
        const bool open = admitted > span - 20 * 86400 || pick(50) == 0;
        // One to nine days after the admission. It is drawn for open accounts too, though used
        // just for the others. Open are the admissions of the last 20 days of the span and about
        // one in fifty before that.
        const QByteArray billed = isoDateTime(admitted + 86400 * qint64(1 + pick(9)));
        Visit v;
        v.hospNum = hosp;
        v.admitted = admitted;
        v.doctor = kDoctors[pick(count(kDoctors))];
        // Half of the visits are admissions, half out-patient ones; they go to different tables
        // and number ranges.
        v.inPatient = pick(2) == 0;
        if (v.inPatient) {
            v.idNum = QByteArray::number(admNo++);
            v.room = kRooms[pick(count(kRooms))];
            Db::bind(adm, 1, v.idNum);
            Db::bind(adm, 2, hosp);
            Db::bind(adm, 3, isoDateTime(admitted));
            Db::bind(adm, 4, v.room);
            Db::bind(adm, 5, v.doctor);
            Db::bind(adm, 6, "A-" + v.idNum);
            Db::bind(adm, 7, kCompanies[pick(count(kCompanies))]);
            // An open account has NULL in both dates. They must be bound explicitly, since the
            // values of the previous row would otherwise still be in place.
            if (open) {
                Db::bindNull(adm, 8);
                Db::bindNull(adm, 9);
            } else {
                Db::bind(adm, 8, billed);
                Db::bind(adm, 9, billed);
            }
            db.step(adm, "adding admissions");
            ++result.admissions;
        } else {
            // The letter keeps these numbers apart from the admission numbers, which may have the
            // same digits.
            v.idNum = QByteArray::number(opdNo++) + 'B';
            v.room = "OPD";
            Db::bind(opd, 1, v.idNum);
            Db::bind(opd, 2, hosp);
            Db::bind(opd, 3, isoDateTime(admitted));
            // This passes a plain pointer, which is bound without a copy. It holds because v is
            // not moved away until after the step.
            Db::bind(opd, 4, pick(4) == 0 ? "" : v.doctor.constData());
            Db::bind(opd, 5, "O-" + v.idNum);
            Db::bind(opd, 6, kCompanies[pick(count(kCompanies))]);
            if (open) {
                Db::bindNull(opd, 7);
                Db::bindNull(opd, 8);
            } else {
                Db::bind(opd, 7, billed);
                Db::bind(opd, 8, billed);
            }
            db.step(opd, "adding out-patient visits");
            ++result.visits;
        }
        // Moved and not copied, so v is not to be used after this line.
        visits.push_back(std::move(v));
    }
    // Saves the next free number in the same transaction as the patients, so counter and rows
    // cannot drift apart when the fill fails.
    sqlite3_stmt *walkNext = db.prepare("UPDATE PATIENT_DATA.tbWalkInNum SET NextNum = ?1");
    sqlite3_bind_int64(walkNext, 1, walkIn);
    db.step(walkNext, "updating the walk-in numbers");
}

// Adds exactly the number of lines asked for, grouped into slips, or none when this run made no
// visits.
void fillCharges(Fill &f)
{
    Db &db = f.db;
    const SandboxGenerator::Counts &counts = f.counts;
    SandboxGenerator::Result &result = f.result;
    auto pick = [&f](size_t n) { return f.pick(n); };
    const std::vector<Visit> &visits = f.visits;
    // Charge lines: slips of one to six lines on one visit each.
    if (!visits.empty() && counts.charges > 0) {
        sqlite3_stmt *chg = db.prepare(
            "INSERT INTO Clinical_Area.tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, RefNum, "
            "Amount, UserID, RoomID, RequestDocID, AdmittingDoctor, PatientType, Description) "
            "VALUES (?1, ?2, ?3, ?4, 'D', ?5, ?6, ?7, ?8, ?9, ?10, ?11, '', ?12, ?13)");
        // The number for the next slip, at least 1 even when the counter has no row or holds 0.
        qint64 slip = qMax<qint64>(db.scalar("SELECT ChargeSlip FROM Clinical_Area.tbEarCareChargeSlip"), 1);
        const char *users[] = {"1001", "1002", "1003"};
        qint64 left = counts.charges;
        while (left > 0) {
            // Drawn with repetition, so a visit can have several slips and another none.
            const Visit &v = visits[pick(visits.size())];
            const QByteArray ref = "H" + QByteArray::number(slip++) + "C";
            const qint64 when = v.admitted + qint64(pick(5 * 3600));
            // The last slip is cut to what is left: with 4 lines to go and a draw of 6, it gets 4.
            const qint64 lines = qMin<qint64>(left, qint64(1 + pick(6)));
            for (qint64 l = 0; l < lines; ++l) {
                // Shares in tenths: five for services, one for a doctor's fee, two for supplies
                // and two for medicines.
                const size_t kind = pick(10);
                QByteArray dept, item, description;
                double qty = 1, amount = 0;
                if (kind < 5) {
                    dept = "HC";
                    item = "HC00" + QByteArray::number(qint64(1 + pick(7)));
                    description = "HEMODIALYSIS SERVICE";
                    amount = double(300 + pick(50) * 100);
                } else if (kind < 6) {
                    dept = "MD";
                    item = v.doctor;
                    description = "(PF) " + v.doctor;
                    amount = double(1000 + pick(10) * 100);
                } else if (kind < 8) {
                    dept = "HD";
                    item = kSupplies[pick(count(kSupplies))];
                    description = "DIALYSIS SUPPLY " + item;
                    qty = double(1 + pick(3));
                    // The amount is for the whole line and not for one piece: 2 pieces at 90 + 4 *
                    // 90 = 450 make 900.
                    amount = qty * double(90 + pick(20) * 90);
                } else {
                    dept = "HB";
                    item = kMedicines[pick(count(kMedicines))];
                    description = "MEDICINE " + item;
                    qty = double(1 + pick(4));
                    amount = qty * double(5 + pick(60) * 10);
                }
                Db::bind(chg, 1, v.hospNum);
                Db::bind(chg, 2, v.idNum);
                // Lines of a slip lie one second apart, which keeps their order when they are
                // sorted by time.
                Db::bind(chg, 3, isoDateTime(when + l));
                Db::bind(chg, 4, dept);
                Db::bind(chg, 5, item);
                // A doctor's fee has no quantity, so it is stored as NULL.
                if (dept == "MD")
                    Db::bindNull(chg, 6);
                else
                    Db::bind(chg, 6, qty);
                Db::bind(chg, 7, ref);
                Db::bind(chg, 8, amount);
                Db::bind(chg, 9, users[pick(3)]);
                Db::bind(chg, 10, v.room);
                Db::bind(chg, 11, v.doctor);
                Db::bind(chg, 12, v.inPatient ? "I" : "O");
                Db::bind(chg, 13, description);
                db.step(chg, "adding charge lines");
                ++result.charges;
            }
            // lines is at least 1, so the loop comes to an end.
            left -= lines;
        }
        // slip has moved one past the last number used, which is what the counter holds for the
        // next user.
        sqlite3_stmt *next = db.prepare("UPDATE Clinical_Area.tbEarCareChargeSlip SET ChargeSlip = ?1");
        sqlite3_bind_int64(next, 1, slip);
        db.step(next, "updating the charge slip number");
    }
}

void fillTreatments(Fill &f)
{
    Db &db = f.db;
    const SandboxGenerator::Counts &counts = f.counts;
    SandboxGenerator::Result &result = f.result;
    auto &rng = f.rng;
    auto pick = [&f](size_t n) { return f.pick(n); };
    const std::vector<Visit> &visits = f.visits;
    // Treatment records: dialysis sessions of the generated visits, one row per
    // admission and request, every column of the result-entry table filled.
    if (!visits.empty() && counts.treatments > 0) {
        // The columns are read from the database, so the INSERT follows the table as the schema
        // defines it, and treatmentValue picks a value by name.
        const std::vector<QByteArray> columns = db.columns("HEMODIALYSIS", "tbHemodialysisResultEntry");
        QByteArray names, places;
        for (size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + columns[i];
            // Numbered places from ?1 on, in the order of the columns; the binding loop uses the
            // same index plus one.
            places += (i ? ", ?" : "?") + QByteArray::number(qint64(i + 1));
        }
        const QByteArray sql = "INSERT INTO HEMODIALYSIS.tbHemodialysisResultEntry (" + names + ") VALUES (" + places + ")";
        sqlite3_stmt *hd = db.prepare(sql.constData());
        // Goes on from the number of rows there, which keeps the request numbers of a second run
        // apart from those of the first.
        qint64 recordNo = 1 + db.scalar("SELECT count(*) FROM HEMODIALYSIS.tbHemodialysisResultEntry");
        for (qint64 t = 0; t < counts.treatments; ++t, ++recordNo) {
            const Visit &v = visits[pick(visits.size())];
            // Up to eight hours after the admission; the record's date column gets this moment.
            const qint64 when = v.admitted + qint64(pick(8 * 3600));
            for (size_t i = 0; i < columns.size(); ++i)
                Db::bind(hd, int(i + 1), treatmentValue(columns[i], rng, v, recordNo, when));
            db.step(hd, "adding treatment records");
            ++result.treatments;
        }
    }
}

// Adds a reversal for the given share of the charge lines: every line whose number falls
// in the share, so the same lines for the same share and the reversals spread evenly
// over the months.
qint64 reverseCharges(Db &db, qint64 perThousand)
{
    if (perThousand <= 0)
        return 0;
    // Counted before and after, because the one INSERT adds many rows and the caller wants the
    // number of new ones.
    const qint64 before = db.scalar("SELECT count(*) FROM Clinical_Area.tbEarCareCharges WHERE TransType = 'C'");
    // Copies charge lines of type 'D' as type 'C', two hours later and with the charge's own ID in
    // ReversesID. The copy is done inside SQLite, so the rows do not pass through this program.
    sqlite3_stmt *st = db.prepare(
        "INSERT INTO Clinical_Area.tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, "
        "RefNum, Amount, UserID, RoomID, RequestDocID, AdmittingDoctor, PatientType, Description, SectionID, Remarks, ReversesID) "
        "SELECT HospNum, IdNum, datetime(TransDate, '+2 hours'), RevenueID, 'C', ItemID, Quantity, RefNum, Amount, UserID, "
        "RoomID, RequestDocID, AdmittingDoctor, PatientType, Description, SectionID, 'REVERSED', ChargeID "
        "FROM Clinical_Area.tbEarCareCharges WHERE TransType = 'D' AND ChargeID % 1000 < ?1");
    // With 25, the lines whose ID ends in 000 to 024 are taken, about 2.5 percent. Remainders end
    // at 999, so 1000 means every line and a higher value is cut to that.
    sqlite3_bind_int64(st, 1, qMin<qint64>(perThousand, 1000));
    db.step(st, "adding reversals");
    return db.scalar("SELECT count(*) FROM Clinical_Area.tbEarCareCharges WHERE TransType = 'C'") - before;
}

void fillReversals(Fill &f)
{
    // Reads the charges from the table, so charges of earlier runs and of the seed are taken in as
    // well. It draws no random numbers.
    f.result.reversals = reverseCharges(f.db, f.counts.reversalsPerThousand);
}

// Cash assessments of one to four lines each, numbered on from the counter: most wait for
// payment, some are paid (a receipt "OR-" + number as RefNum, the status the receipt or
// the payment date), a few are revoked. Names are drawn like the patients' last names, so
// a last-name prefix finds a small set.
qint64 addAssessments(Db &db, std::mt19937 &rng, qint64 lines)
{
    if (lines <= 0)
        return 0;
    auto pick = [&rng](size_t n) { return size_t(rng() % n); };
    sqlite3_stmt *ins = db.prepare(
        "INSERT INTO BILLING.tbCashAssessment (AssessNum, RefNum, RevenueID, Name, HospNum, IdNum, ItemID, Description, Quantity, "
        "Amount, Status, SectionID, UserID, DoctorID, DoctorName, TransDate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, '', ?6, ?7, ?8, ?9, ?10, 'HC', ?11, ?12, ?13, ?14)");
    qint64 number = qMax<qint64>(db.scalar("SELECT AssessmentNum FROM BILLING.tbAssessmentNum"), 1);
    // Rises by the number of rows already there, so receipts of a later run start above the ones
    // given out before.
    const qint64 receiptBase = 300000 + db.scalar("SELECT count(*) FROM BILLING.tbCashAssessment");
    const char *users[] = {"1001", "1002", "1003"};
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    qint64 added = 0;
    while (added < lines) {
        const QByteArray assess = QByteArray::number(number++);
        const bool male = pick(2) == 0;
        const QByteArray name = SandboxGenerator::lastName(quint32(rng())).toLatin1() + ", "
                                + (male ? kFirstMale[pick(count(kFirstMale))] : kFirstFemale[pick(count(kFirstFemale))]);
        // A random number in the form of a walk-in's. It is not looked up, so it need not belong
        // to a patient in the database.
        const QByteArray hosp = "W" + QByteArray::number(qint64(pick(900000))).rightJustified(6, '0');
        const qint64 when = start + qint64(pick(size_t(3) * 365 * 86400));
        // Shares in twentieths: 12 wait for payment, 4 carry the receipt as status, 3 the payment
        // date and 1 is revoked.
        const size_t state = pick(20);
        QByteArray ref, status;
        if (state < 12) {
            status = "FOR PAYMENT";
        } else if (state < 16) {
            // added grows by at least one per assessment, so receipts do not repeat, though
            // numbers are skipped: after a first assessment of three lines the next receipt is
            // three higher.
            ref = "OR-" + QByteArray::number(receiptBase + added);
            status = ref;
        } else if (state < 19) {
            ref = "OR-" + QByteArray::number(receiptBase + added);
            status = QDateTime::fromSecsSinceEpoch(when + 3600).date().toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
        } else {
            status = "REVOKED";
        }
        const QByteArray doctor = kDoctors[pick(count(kDoctors))];
        // Cut to the lines still wanted, so the total comes out exactly; the last assessment may
        // be shorter than drawn.
        const qint64 n = qMin<qint64>(lines - added, qint64(1 + pick(4)));
        for (qint64 l = 0; l < n; ++l) {
            const bool supply = pick(4) == 0;
            const QByteArray dept = supply ? "HD" : "HC";
            const QByteArray item = supply ? QByteArray(kSupplies[pick(count(kSupplies))])
                                           : "HC00" + QByteArray::number(qint64(1 + pick(7)));
            const double qty = supply ? double(1 + pick(3)) : 1.0;
            Db::bind(ins, 1, assess);
            // Without a receipt the column is NULL, not an empty text.
            if (ref.isEmpty())
                Db::bindNull(ins, 2);
            else
                Db::bind(ins, 2, ref);
            Db::bind(ins, 3, dept);
            Db::bind(ins, 4, name);
            Db::bind(ins, 5, hosp);
            Db::bind(ins, 6, item);
            Db::bind(ins, 7, supply ? "DIALYSIS SUPPLY " + item : QByteArray("HEMODIALYSIS SERVICE"));
            Db::bind(ins, 8, qty);
            // The amount covers the whole line: a quantity of 3 at 300 + 10 * 50 = 800 makes 2400.
            Db::bind(ins, 9, qty * double(300 + pick(40) * 50));
            Db::bind(ins, 10, status);
            Db::bind(ins, 11, users[pick(3)]);
            Db::bind(ins, 12, doctor);
            Db::bind(ins, 13, "DR. " + doctor);
            Db::bind(ins, 14, isoDateTime(when + l));
            db.step(ins, "adding assessment lines");
            ++added;
        }
    }
    // Stores the next free assessment number, in the caller's transaction.
    sqlite3_stmt *next = db.prepare("UPDATE BILLING.tbAssessmentNum SET AssessmentNum = ?1");
    sqlite3_bind_int64(next, 1, number);
    db.step(next, "updating the assessment number");
    return added;
}

void fillAssessments(Fill &f)
{
    f.result.assessments = addAssessments(f.db, f.rng, f.counts.assessments);
}

// The fill steps, in order. Another kind of record is one more step here (after the steps
// whose records it uses, reading f.visits for the admissions and visits), one more number
// in Counts and Result, and one more line in the command line's option table
// (SandboxCreator::commandLine).
using Step = void (*)(Fill &);
// Patients come before charges and treatments, which need their visits, and charges before
// reversals, so that new lines can be reversed too. Moving a step that draws random numbers also
// changes the data of the steps behind it.
const Step kSteps[] = {fillRevenues, fillMedicines, fillPatients, fillCharges, fillTreatments, fillReversals, fillAssessments};
} // namespace

// Runs the fill as one transaction, so a failure in any step leaves the databases as they were.
// The tally in the result is what was really added, which can be less than asked for: without
// visits there are no charges.
SandboxGenerator::Result SandboxGenerator::generate(const QString &folder, const Counts &counts)
{
    // A folder that lacks one of the database files is refused before anything is opened.
    if (!SandboxCreator::exists(folder))
        throw DbError(DbError::NotOpen, QStringLiteral("There is no sandbox in \"%1\" to fill.").arg(folder));
    // The reversal share is not tested here; reverseCharges takes 0 or less as none.
    if (counts.patients < 0 || counts.charges < 0 || counts.revenues < 0 || counts.treatments < 0 || counts.medicines < 0
        || counts.assessments < 0)
        throw DbError(DbError::BadValue, QStringLiteral("The counts must not be negative."));
    Db db(folder);
    Result result;
    Fill fill(db, counts, result);
    // Takes the write lock at once, so the counters and highest numbers read by the steps cannot
    // be changed by another connection before the commit.
    db.exec("BEGIN IMMEDIATE");
    try {
        for (Step step : kSteps)
            step(fill);
        db.exec("COMMIT");
    } catch (...) {
        // SQLite may have ended the transaction itself, for instance on a full disk, and then the
        // ROLLBACK fails. That error is dropped so the caller sees the first one.
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
    // Fresh statistics for the planner.
    db.exec("ANALYZE");
    // The statistics are made after the commit, so if they fail the caller gets an error although
    // the data has been stored.
    return result;
}

// Reverses a share of the charge lines already in the sandbox, without adding anything else. It
// answers the number of reversals added, which is 0 for a share of 0 or less.
qint64 SandboxGenerator::addReversals(const QString &folder, qint64 perThousand)
{
    if (!SandboxCreator::exists(folder))
        throw DbError(DbError::NotOpen, QStringLiteral("There is no sandbox in \"%1\" to fill.").arg(folder));
    Db db(folder);
    db.exec("BEGIN IMMEDIATE");
    try {
        const qint64 n = reverseCharges(db, perThousand);
        db.exec("COMMIT");
        return n;
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

// Adds walk-in patients alone, apart from those generate makes, in its own transaction.
qint64 SandboxGenerator::addWalkIns(const QString &folder, qint64 walkIns)
{
    if (!SandboxCreator::exists(folder))
        throw DbError(DbError::NotOpen, QStringLiteral("There is no sandbox in \"%1\" to fill.").arg(folder));
    if (walkIns < 0)
        throw DbError(DbError::BadValue, QStringLiteral("The counts must not be negative."));
    Db db(folder);
    // A seed of its own, so these people differ from the sequence of generate. The sequence starts
    // again on each call, so a second call draws the same people under new numbers.
    std::mt19937 rng(20261219u);
    db.exec("BEGIN IMMEDIATE");
    try {
        // The unit's own patient insert, so walk-ins added here are the generator's people.
        sqlite3_stmt *pat = db.prepare(
            "INSERT INTO PATIENT_DATA.tbPatient (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, "
            "HouseStreet, Barangay, ZipCode, PatientKind, CreatedDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7, ?8, ?9, ?10, 'W', ?11)");
        // The same counter that fillPatients uses, so both number their walk-ins in one row.
        qint64 next = qMax<qint64>(db.scalar("SELECT NextNum FROM PATIENT_DATA.tbWalkInNum"), 1);
        for (qint64 i = 0; i < walkIns; ++i) {
            const qint64 created = bindPerson(pat, "W" + QByteArray::number(next++).rightJustified(6, '0'), rng,
                                              qint64(3) * 365 * 86400);
            // The kind is a literal in this INSERT, so the date is parameter 11 here and not 12.
            Db::bind(pat, 11, isoDateTime(created));
            db.step(pat, "adding walk-in patients");
        }
        // Written even when no walk-ins are asked for; the counter then keeps its value, or
        // becomes 1 if it was lower.
        sqlite3_stmt *walkNext = db.prepare("UPDATE PATIENT_DATA.tbWalkInNum SET NextNum = ?1");
        sqlite3_bind_int64(walkNext, 1, next);
        db.step(walkNext, "updating the walk-in numbers");
        db.exec("COMMIT");
    } catch (...) {
        // As in generate: a failed ROLLBACK must not hide the error that led here.
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
    db.exec("ANALYZE");
    // A failed insert throws, so reaching this line means that the full number was added.
    return walkIns;
}
