// A save that writes two databases is all or nothing even when the process dies in the
// middle of it. A child process (this program in its child mode) runs the save with every
// file write, truncation, sync and deletion counted, and kills itself with SIGKILL just
// before the N-th one; the parent reopens the sandbox and finds all of the save or none of
// it, for N = 1, 2, ... until the child gets through.

#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// ---- the child's file layer: the default one, with a count of writes ----------------
sqlite3_vfs *g_real = nullptr;
// SQLite keeps pointers to this VFS and to the method table below for as long as files are open,
// so both have static lifetime.
sqlite3_vfs g_counting;
sqlite3_io_methods g_methods;
int g_killAt = 0;   // 0: not armed
// Grows only while g_killAt is above 0: the && in countWrite stops before the increment otherwise,
// so writes made while opening the sandbox do not shift the numbering.
int g_writes = 0;

// Runs before the real operation it stands for. With g_killAt = 3 two operations reach the disk
// and the process dies ahead of the third. SIGKILL cannot be caught, so no destructor or rollback
// runs.
void countWrite()
{
    if (g_killAt > 0 && ++g_writes >= g_killAt)
        raise(SIGKILL);
}

// SQLite allocates szOsFile bytes and passes them round as a sqlite3_file, so base must stay the
// first member for the casts to hold. The real VFS's own file object lies in the same block, right
// behind this struct.
struct CountingFile
{
    sqlite3_file base;
    sqlite3_file *real;
};
sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<CountingFile *>(f)->real; }

// Frees nothing, because the memory of both file objects belongs to SQLite. A real file without
// methods was never opened and has nothing to close.
int cClose(sqlite3_file *f)
{
    sqlite3_file *r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
// Reads change nothing on disk, so they go through uncounted; the same holds for the size, lock
// and control calls below.
int cRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int cWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    countWrite();
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int cTruncate(sqlite3_file *f, sqlite3_int64 s)
{
    countWrite();
    return real(f)->pMethods->xTruncate(real(f), s);
}
// A sync counts as a step of its own, so a kill can also fall between a write and the sync that
// follows it.
int cSync(sqlite3_file *f, int flags)
{
    countWrite();
    return real(f)->pMethods->xSync(real(f), flags);
}
int cFileSize(sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); }
int cLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int cUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int cCheckReserved(sqlite3_file *f, int *o) { return real(f)->pMethods->xCheckReservedLock(real(f), o); }
int cFileControl(sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int cSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int cDevice(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Shared memory belongs to write-ahead logging. SQLite writes into the mapped region directly, so
// those changes never pass countWrite.
int cShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p) { return real(f)->pMethods->xShmMap(real(f), i, s, e, p); }
int cShmLock(sqlite3_file *f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void cShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int cShmUnmap(sqlite3_file *f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }

// Opens the real file in the space behind the CountingFile. The real VFS is handed itself as first
// argument, not the counting copy that SQLite passed in.
int cOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *cf = reinterpret_cast<CountingFile *>(f);
    cf->real = reinterpret_cast<sqlite3_file *>(cf + 1);
    const int rc = g_real->xOpen(g_real, name, cf->real, flags, outFlags);
    // SQLite calls xClose even after a failed open if pMethods is set, so it is set here exactly
    // when the real file has methods.
    cf->base.pMethods = cf->real->pMethods ? &g_methods : nullptr;
    return rc;
}
// Deletions count because removing a rollback journal is the moment at which SQLite commits in
// that mode; a kill just before it must still lead to a rollback.
int cDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    countWrite();
    return g_real->xDelete(g_real, name, syncDir);
}

// Must run before the child opens a connection, since a connection keeps the VFS it was opened
// with.
void installCountingFiles()
{
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the default path, time and randomness functions along with their application
    // data; only the members set below differ.
    g_counting = *g_real;
    g_counting.zName = "counting";
    // Room for both objects of one open file: cOpen puts the real one straight after the
    // CountingFile.
    g_counting.szOsFile = int(sizeof(CountingFile)) + g_real->szOsFile;
    g_counting.xOpen = cOpen;
    g_counting.xDelete = cDelete;
    // Version 2 includes the shared memory calls but not the two memory-mapping ones, which stay
    // null. Page writes therefore go through cWrite and are counted.
    g_methods = sqlite3_io_methods{2, cClose, cRead, cWrite, cTruncate, cSync, cFileSize, cLock, cUnlock, cCheckReserved,
                                   cFileControl, cSectorSize, cDevice, cShmMap, cShmLock, cShmBarrier, cShmUnmap, nullptr, nullptr};
    // The 1 makes this the default VFS, so a connection that names none gets it.
    sqlite3_vfs_register(&g_counting, 1);
}

// ---- the saves -------------------------------------------------------------------
const QString kAdmission = QStringLiteral("261003");   // has a pending "HC" request
// Marks the charge line of this test: chargeState looks it up by this number and resetCharge
// deletes by it.
const QString kSlip = QStringLiteral("HTESTC");
const QString kWalkInName = QStringLiteral("KILLTEST");

// A charge line: the line in Clinical_Area, its nursing request done in RADIOLOGY.
void chargeLine(Connection &c)
{
    c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                    {QStringLiteral("100204"), kAdmission, QStringLiteral("12/18/2026 09:30:00 AM"), QStringLiteral("HC"),
                     QStringLiteral("D"), QStringLiteral("HC001"), QStringLiteral("1"), kSlip, QStringLiteral("1500.00"),
                     QStringLiteral("1001"), QStringLiteral("305"), QStringLiteral("D003"), QStringLiteral("DR. X"),
                     QStringLiteral("I"), QStringLiteral("HEMODIALYSIS")});
}

// A transaction over two databases: a charge slip number taken in Clinical_Area and a
// walk-in registered in PATIENT_DATA.
void walkInWithCounter(Connection &c)
{
    // Holds the counter and the patient together. If either step throws, CommitTrans is not
    // reached and the error goes up to runChild.
    c.BeginTrans();
    c.takeCounter(QStringLiteral("Clinical_Area..tbEarCareChargeSlip"), QStringLiteral("ChargeSlip"));
    c.callProcedure(QStringLiteral("PATIENT_DATA..spAddCashPatient"),
                    {kWalkInName, QStringLiteral("JUAN"), QString(), QStringLiteral("1"), QStringLiteral("M"),
                     QStringLiteral("01/02/1970"), QStringLiteral("56"), QStringLiteral("1 Rizal St."),
                     QStringLiteral("Poblacion"), QStringLiteral("3106")});
    c.CommitTrans();
}

// Returns 0 when the save got through and 2 on a database error; a killed child returns nothing,
// which is how the parent tells the three apart.
int runChild(const QString &scenario, const QString &folder, int killAt)
{
    installCountingFiles();
    try {
        auto c = Connection::openSandbox(folder);
        g_killAt = killAt;   // armed only for the save itself
        if (scenario == QLatin1String("charge"))
            chargeLine(*c);
        else
            walkInWithCounter(*c);
        // Disarmed before the connection is destroyed, so writes made while closing can no longer
        // kill a child whose save is complete.
        g_killAt = 0;
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description()));
        return 2;
    }
}

// How far a save got, as two facts that must agree.
struct Halves
{
    bool first = false, second = false;
};

// Reads one fact from each database: a charge line under kSlip in Clinical_Area, and status D on
// the nursing request in RADIOLOGY.
Halves chargeState(Connection &c)
{
    Halves h;
    h.first = c.execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where RefNum = ?"), {kSlip})
                  .value(0, 0).toInt() > 0;
    h.second = c.execute(QStringLiteral("select Status from RADIOLOGY..tbNurseRequest where IdNum = ? and DeptCode = 'HC'"),
                         {kAdmission}).value(0, 0) == QLatin1String("D");
    return h;
}

// Puts the sandbox back before the save, so that every run starts alike.
void resetCharge(Connection &c)
{
    // Needed after killed runs too: a child that dies late, past the commit, leaves a complete
    // save behind.
    c.execute(QStringLiteral("delete from Clinical_Area..tbEarCareCharges where RefNum = ?"), {kSlip});
    c.execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'P' where IdNum = ? and DeptCode = 'HC'"), {kAdmission});
}

// Only reads the counter; takeCounter would move it and spoil the comparison.
qlonglong slipCounter(Connection &c)
{
    return c.execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0).toLongLong();
}
} // namespace

class tst_db_atomic : public QObject
{
    Q_OBJECT
private slots:
    void killedSaveKeepsAllOrNothing_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("two-database procedure") << QStringLiteral("charge");
        QTest::newRow("transaction with a counter take") << QStringLiteral("walkin");
    }
    void killedSaveKeepsAllOrNothing()
    {
        QFETCH(QString, scenario);
        // One sandbox serves all rounds of a data row, which is why each round first puts its own
        // starting state back.
        TestSandbox sb;
        const bool charge = scenario == QLatin1String("charge");
        int killed = 0;
        // Starts at 1 because 0 means not armed. The normal way out is the break after the first
        // child that survives.
        for (int killAt = 1; killAt < 500; ++killAt) {
            // Read afresh in each round, since a save that survived an earlier kill has moved the
            // counter for good.
            qlonglong slipBefore = 0;
            {
                // The inner block lets go of the parent's connection before the child starts on
                // the same files.
                auto c = sb.connect();
                if (charge) {
                    resetCharge(*c);
                    const Halves h = chargeState(*c);
                    QVERIFY(!h.first && !h.second);
                } else {
                    c->execute(QStringLiteral("delete from PATIENT_DATA..tbPatient where LastName = ?"), {kWalkInName});
                    slipBefore = slipCounter(*c);
                }
            }
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--save-and-die"), scenario, sb.folder(), QString::number(killAt)});
            QVERIFY(child.waitForFinished(60000));
            // QProcess reports death by a signal as CrashExit. The exit code means something only
            // for a child that ended by itself.
            const bool died = child.exitStatus() == QProcess::CrashExit;
            if (!died)
                QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
            // Reopening finds and undoes whatever the killed child left half done.
            auto c = sb.connect();
            Halves h;
            if (charge) {
                h = chargeState(*c);
            } else {
                // With the counter at 41 before the save, 41 and no patient gives false and false,
                // while 42 and one patient gives true and true. Any mixture is a torn save.
                h.first = slipCounter(*c) == slipBefore + 1;
                h.second = c->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbPatient where LastName = ?"),
                                      {kWalkInName}).value(0, 0).toInt() == 1;
                // Without this a counter that jumped by two would read as "not saved" and could
                // pass together with a missing patient.
                QVERIFY2(h.first || slipCounter(*c) == slipBefore, "the counter moved by more than one");
            }
            QVERIFY2(h.first == h.second,
                     qPrintable(QStringLiteral("killed before write %1: one database kept the save, the other not (%2, %3)")
                                    .arg(killAt).arg(h.first).arg(h.second)));
            // A child that was not killed must have saved both halves; finding neither would
            // satisfy the equality above.
            if (!died) {
                QVERIFY2(h.first, "the save ran to its end but is not there");
                break;
            }
            // If the counting layer were not in use, the first child would finish and leave this
            // at 0, which the check after the loop refuses.
            ++killed;
        }
        // The save was cut at many points.
        QVERIFY2(killed > 5, qPrintable(QString::number(killed)));
    }
};

int main(int argc, char **argv)
{
    // The program name plus four arguments: the mode, the scenario, the sandbox folder and the
    // number of the fatal write.
    if (argc == 5 && qstrcmp(argv[1], "--save-and-die") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    tst_db_atomic tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_db_atomic.moc"
