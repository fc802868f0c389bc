/*
 * Runs the sandbox's procedures in the sequences the desks use and checks that what one stores,
 * the next reads back. Charges are posted, listed, verified, charged to a request and reversed;
 * print buffers, assessments, treatment records and walk-ins make similar trips. The helpers at
 * the top send arguments as text and post a standard charge for one seeded admission. Tests begin
 * with a new sandbox, so counts such as the four pending requests hold at the start of each, and
 * within a test the order of the calls matters.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QtTest>

// The sandbox's procedures must agree with each other the way the desks use them: what one
// stores, the others list, verify, reverse and print.
namespace {
// Keeps amounts, dates and quantities as the text the desks send, leaving it to the procedures to
// convert them.
QVariantList texts(const QStringList &list)
{
    QVariantList v;
    for (const QString &s : list)
        v << s;
    return v;
}

// The default empty list serves procedures that take no arguments, such as spEarCare_NurseRequest.
RecordSet call(Connection &c, const QString &procedure, const QStringList &args = {})
{
    return c.callProcedure(procedure, texts(args));
}

// Sends the call as a statement, the name followed by its quoted argument, and not through
// callProcedure. The sandbox has to understand both forms.
QString pending(Connection &c)
{
    return c.execute(QStringLiteral("RADIOLOGY..spRadio_CheckPending 'HC'")).field(QStringLiteral("TotalPending"));
}

// One charge line as the posting window sends it (and its print-buffer copy).
void post(Connection &c, const QString &dept, const QString &code, const QString &qty, const QString &amount,
          const QString &particular, const QString &slip = QStringLiteral("H1024C"))
{
    // The charge goes to hospital number 100204, admission 261003, at a fixed time, so tests can
    // compare dates exactly. D marks a posted line, as against C for a reversal. Slip H1024C is
    // the default; reprintRefillsTheBuffer passes another.
    call(c, QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
         {"100204", "261003", "12/18/2026 02:05:09 PM", dept, "D", code, qty, slip, amount, "1001", "305", "D003",
          "DR. MANUEL CABRERA", "I", particular});
    // Mind the order: the print copy takes the amount before the quantity, the posting above the
    // quantity first. Both are text, so a swap would not be noticed at the call.
    call(c, QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"), {code, amount, qty, dept, particular, "O"});
}
} // namespace

class tst_sandbox_roundtrip : public QObject
{
    Q_OBJECT
private slots:
    // Three kinds of line that differ in how they are stored or reversed. The third argument of
    // the charge list stays HC for all of them: it names the section that posted the line, not the
    // line's own department.
    void postListVerifyReverse_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("particular");
        QTest::newRow("unit service") << "HC" << "HC001" << "1" << "2800.00" << "HEMODIALYSIS SESSION";
        // A doctor's fee has no quantity. The empty text must come back empty in the charge list,
        // and it counts as 0 where the history is compared as a number.
        QTest::newRow("doctor fee") << "MD" << "D003" << "" << "1500.00" << "(PF) DR. CABRERA, MANUEL";
        // Drugs are the case where the reversal goes into the stock card and not into the charges
        // table.
        QTest::newRow("drug, stock credit") << "HB" << "M0103" << "2" << "900.00" << "EPOETIN ALFA 4000 IU VIAL";
    }
    void postListVerifyReverse()
    {
        QFETCH(QString, dept);
        QFETCH(QString, code);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        QFETCH(QString, particular);
        TestSandbox sb;
        auto c = sb.connect();
        // The starting point for the request checks below: four wait in the seed.
        QCOMPARE(pending(*c), QStringLiteral("4"));
        post(*c, dept, code, qty, amount, particular);

        // The charge list shows the line in the positions the cancellation reads.
        RecordSet list = call(*c, QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"), {"100204", "261003", "HC"});
        QCOMPARE(list.RecordCount(), 1);
        // The list shows the time without its seconds: 02:05:09 PM becomes 02:05 PM. The columns
        // are read by position, so their order is part of the contract.
        const QStringList expected{dept, code, particular, qty, amount, "H1024C", "12/18/2026 02:05 PM", "1001"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(list.value(0, i), expected.at(i));
        // The ninth column is the line's own number. Verification and reversal need it to tell
        // this line from another with the same code on the same slip.
        const QString lineId = list.value(0, 8);
        QVERIFY(!lineId.isEmpty());

        // The reprint window's history holds the same line with typed values.
        RecordSet history = call(*c, QStringLiteral("Hemodialysis..spKidney_ChargesbyPatient"), {"261003"});
        QCOMPARE(history.RecordCount(), 1);
        QCOMPARE(history.value(0, "RefNum"), QStringLiteral("H1024C"));
        // Unlike the list, the history gives the full time in 24-hour form, so 02:05:09 PM is
        // 14:05:09. It is the same stored moment shown in two ways.
        QCOMPARE(history.value(0, "TransDate"), QStringLiteral("2026-12-18 14:05:09"));
        QCOMPARE(history.value(0, "UserId"), QStringLiteral("1001"));
        QCOMPARE(history.value(0, "RevenueID"), dept);
        // Compared as numbers, since a typed value need not come back with the two decimals that
        // were sent.
        QCOMPARE(history.value(0, "Amount").toDouble(), amount.toDouble());
        QCOMPARE(history.value(0, "Quantity").toDouble(), qty.toDouble());

        // Posting alone leaves the admission's request waiting; charging the request takes
        // it off the pending list, once.
        QCOMPARE(pending(*c), QStringLiteral("4"));
        // Blanks around the request number must not matter. Charged tells how many requests
        // changed: 1 now, and 0 when the same request is charged again, so a repeated click can't
        // take a second one off the list.
        QCOMPARE(call(*c, QStringLiteral("Clinical_Area..spEarCare_ChargeNurseRequest"), {" NR-26-0501 "}).field(QStringLiteral("Charged")),
                 QStringLiteral("1"));
        QCOMPARE(call(*c, QStringLiteral("Clinical_Area..spEarCare_ChargeNurseRequest"), {"NR-26-0501"}).field(QStringLiteral("Charged")),
                 QStringLiteral("0"));
        QCOMPARE(pending(*c), QStringLiteral("3"));
        // The list of requests and the pending count must move together, here from 4 to 3.
        QCOMPARE(call(*c, QStringLiteral("Clinical_Area..spEarCare_NurseRequest")).RecordCount(), 3);

        // The same five values are used before and after the reversal, so the difference in the
        // answer comes from the reversal alone.
        const QStringList verifyArgs{"261003", code, "H1024C", dept, lineId};
        QCOMPARE(call(*c, QStringLiteral("Clinical_Area..spEarCare_VerifyCharges"), verifyArgs).value(0, "Amount").toDouble(),
                 amount.toDouble());
        if (dept == QLatin1String("HB")) {
            // Drug lines are reversed by a stock-card credit with the amount negated.
            c->execute(QStringLiteral("insert into INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, LineRef, TransType) "
                                      "values (?, ?, ?, ?, ?, ?, ?, 'C')"),
                       {QStringLiteral("100204"), QStringLiteral("261003"), code, QStringLiteral("H1024C"), 2.0, -amount.toDouble(), lineId});
        } else {
            // Sends the same reversal twice, as a second click on the desk would. A second stored
            // C line would take the amount off once too often.
            for (int twice = 0; twice < 2; ++twice)
                call(*c, QStringLiteral("Clinical_ARea..spEarCare_UpdateCharging"),
                     {"100204", "261003", code, amount, qty, "12/18/2026 03:00:00 PM", dept, "1002", "I", "C", "305", "H1024C", "", lineId});
            // The second cancellation stored nothing.
            QCOMPARE(c->execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where TransType = 'C'")).value(0, 0),
                     QStringLiteral("1"));
        }
        // Verification showed the full amount before. After the reversal nothing may be left to
        // cancel, so it must be zero or below.
        QVERIFY(call(*c, QStringLiteral("Clinical_Area..spEarCare_VerifyCharges"), verifyArgs).value(0, "Amount").toDouble() <= 0);
        // A reversed line leaves both lists, for a drug as well as for a service. The two
        // procedures must therefore look at the stock card besides the charges table.
        QCOMPARE(call(*c, QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"), {"100204", "261003", "HC"}).RecordCount(), 0);
        QCOMPARE(call(*c, QStringLiteral("Hemodialysis..spKidney_ChargesbyPatient"), {"261003"}).RecordCount(), 0);
    }

    // Inputs at the edge of what the windows send. They must give an empty or short list and not
    // an error.
    void verifyAndListEdges_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rows");
        // The window may ask before a patient is chosen, with blanks for both numbers. That has to
        // mean no lines, not the lines of everybody.
        QTest::newRow("list before a patient is chosen") << "Clinical_Area..SpEarCare_List_AllCharges" << QStringList{" ", " ", "HC"} << 0;
        // The same admission gives three lines for HC and none for LB below, so the section really
        // filters.
        QTest::newRow("list of a seeded admission") << "Clinical_Area..SpEarCare_List_AllCharges" << QStringList{"100201", "261001", "HC"} << 3;
        QTest::newRow("list of another section") << "Clinical_Area..SpEarCare_List_AllCharges" << QStringList{"100201", "261001", "LB"} << 0;
        QTest::newRow("verify unknown line") << "Clinical_Area..spEarCare_VerifyCharges" << QStringList{"261001", "XX", "H1021C", "HC", "1"} << 0;
        // Slip H1021C does hold a line HC001, as the reprint test shows. An empty line number must
        // still find nothing, since code and slip alone don't say which line is meant.
        QTest::newRow("verify without the line's number") << "Clinical_Area..spEarCare_VerifyCharges" << QStringList{"261001", "HC001", "H1021C", "HC", ""} << 0;
    }
    void verifyAndListEdges()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, args);
        QFETCH(int, rows);
        TestSandbox sb;
        auto c = sb.connect();
        QCOMPARE(call(*c, procedure, args).RecordCount(), rows);
    }

    void reprintRefillsTheBuffer()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // Leaves a line of another slip in the print buffer. Without it, a reprint that added to
        // the buffer and didn't clear it first would go unnoticed.
        post(*c, QStringLiteral("HC"), QStringLiteral("HC005"), QStringLiteral("1"), QStringLiteral("340.00"),
             QStringLiteral("CATHETER CARE / DRESSING"), QStringLiteral("H1099C"));
        // The slip number comes with blanks around it, which have to be trimmed before the lookup.
        call(*c, QStringLiteral("Clinical_Area..spEarCare_ReprintChargeSlip"), {" H1021C "});
        const RecordSet buffer = c->execute(QStringLiteral("select Code, Quantity, Price, Amount, Department from Clinical_Area..tbEarCareChargePrint order by LineNo"));
        // Three lines of H1021C and nothing of H1099C; a count of four would mean that the old
        // line stayed.
        QCOMPARE(buffer.RecordCount(), 3);
        QCOMPARE(buffer.value(0, 0), QStringLiteral("HC001"));
        QCOMPARE(buffer.value(1, 1), QString());          // the doctor's fee has no quantity
        QCOMPARE(buffer.value(1, 3), QStringLiteral("1500.00"));
        // Lines keep their own department in the buffer, even where it differs from that of the
        // slip's other lines.
        QCOMPARE(buffer.value(2, 4), QStringLiteral("HD"));
    }

    // The desk sends an assessment line through two procedures, one after the other, and the slip
    // must still have it once. The first brings the price and the encoder, the second the
    // department. The finished row needs values from both.
    void assessmentSlipHasEachLineOnce()
    {
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("delete Clinical_Area..tbEarCareChargePrint"));
        // HC001 is there twice with different quantities. It must stay as two lines: joining lines
        // on the code alone would leave two rows in the buffer, or give the wrong row its
        // department.
        const QList<QStringList> lines{{"HC001", "HEMODIALYSIS SESSION", "1", "2500.00", "2500.00", "HC"},
                                       {"YP01", "HEMODIALYSIS PACKAGE", "1", "5245.00", "5245.00", "YP"},
                                       {"HC001", "HEMODIALYSIS SESSION", "2", "2500.00", "5000.00", "HC"}};
        for (const QStringList &l : lines) {
            call(*c, QStringLiteral("Clinical_Area..spEarCare_GlobalDumpChargeSlip"), {l[0], l[1], l[2], l[3], l[4], "1001"});
            call(*c, QStringLiteral("Clinical_Area..spEarCare_DumpChargeSlip"), {l[0], l[1], l[2], l[4], l[5]});
        }
        const RecordSet buffer = c->execute(QStringLiteral("select Code, Quantity, Price, Amount, Department, Encoder, Flag from Clinical_Area..tbEarCareChargePrint order by LineNo"));
        QCOMPARE(buffer.RecordCount(), 3);
        // Row r must match input line r, so the order of entry is kept. For the third line that
        // means 2 at 2500.00, making 5000.00.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(buffer.value(r, 0), lines[r][0]);
            QCOMPARE(buffer.value(r, 1), lines[r][2]);
            QCOMPARE(buffer.value(r, 2), lines[r][3]);
            QCOMPARE(buffer.value(r, 3), lines[r][4]);
            QCOMPARE(buffer.value(r, 4), lines[r][5]);
            QCOMPARE(buffer.value(r, 5), QStringLiteral("1001"));
            QCOMPARE(buffer.value(r, 6), QStringLiteral("A"));
        }
    }

    void assessmentStatusAndRevoke()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // Two lines of one assessment, number 42: a service, then a doctor's fee without a
        // quantity. They carry no receipt, so they are unpaid.
        call(*c, QStringLiteral("Clinical_Area..spEarCare_Assessment"),
             {"42", "DIMAGIBA, ROMEO CRUZ", "HC003", "HC", "1", "350.00", "HC", "1002", "W000104", "", "D001", "DR. RODOLFO ALCANTARA"});
        call(*c, QStringLiteral("Clinical_Area..spEarCare_Assessment"),
             {"42", "DIMAGIBA, ROMEO CRUZ", "D001", "MD", "", "1200.00", "HC", "1002", "W000104", "", "D001", "DR. RODOLFO ALCANTARA"});

        // Names are matched by their beginning, and the line stored last comes first. Row 0 is
        // therefore the doctor's fee and row 1 the service.
        RecordSet mine = call(*c, QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus"), {"1", "DIMAGIBA"});
        QCOMPARE(mine.RecordCount(), 2);
        QCOMPARE(mine.value(1, 0), QStringLiteral("42"));
        // The text was not sent. It is looked up from the code HC003, and likewise the fee's text
        // from D001, where the last name comes first.
        QCOMPARE(mine.value(1, 3), QStringLiteral("DIALYZER REPROCESSING"));
        QCOMPARE(mine.value(0, 3), QStringLiteral("(PF) DR. ALCANTARA, RODOLFO"));
        QCOMPARE(mine.value(1, 4), QString());
        QCOMPARE(mine.value(1, 5), QStringLiteral("350.00"));
        QCOMPARE(mine.value(1, 7), QStringLiteral("HC"));
        // An empty name lists all payers: the two lines above and six seeded ones. The call is
        // written as a statement, with '' for the empty argument.
        const RecordSet all = c->execute(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus '1',''"));
        QCOMPARE(all.RecordCount(), 8);

        // A paid assessment: revoke every line of its receipt, as the status window does.
        const RecordSet receipt = c->execute(QStringLiteral("select AssessNum, RefNum, Revenueid from BILLING..tbCashAssessment where RefNum = ?"),
                                             {QStringLiteral("OR-204311")});
        QCOMPARE(receipt.RecordCount(), 2);
        // The receipt is sent with a blank at its end, which must not keep it from matching the
        // stored one.
        for (int r = 0; r < receipt.RecordCount(); ++r)
            call(*c, QStringLiteral("Clinical_Area..spEarCare_AssessRevoke"), {receipt.value(r, 0), "OR-204311 ", receipt.value(r, 2)});
        // An unpaid one: a single call with an empty receipt.
        call(*c, QStringLiteral("Clinical_Area..spEarCare_AssessRevoke"), {"42", "", "HC"});
        const RecordSet after = c->execute(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus '1',''"));
        QStringList revoked;
        for (int r = 0; r < after.RecordCount(); ++r)
            if (after.value(r, 6) == QLatin1String("REVOKED"))
                revoked << after.value(r, 0) + QLatin1Char('/') + after.value(r, 7);
        // Sorted so that the comparison rests on which lines were revoked and not on the order in
        // which the status list shows them.
        revoked.sort();
        QCOMPARE(revoked, (QStringList{"36/HC", "36/HD", "42/HC"}));
    }

    void treatmentRecordRoundTrip()
    {
        TestSandbox sb;
        auto c = sb.connect();
        QVariantList values;
        // Each position gets its own value, so two swapped columns would be found. Positions 2 and
        // 3 are the admission and the request, which the query below searches by. Each seventh
        // value is empty and the rest end in a blank: position 4 is "v4 ", position 7 is "".
        for (int i = 1; i <= 203; ++i)
            values << (i == 2 ? QStringLiteral("261003") : i == 3 ? QStringLiteral("NR-26-0501") : i % 7 == 0 ? QString() : QStringLiteral("v%1 ").arg(i));
        c->callProcedure(QStringLiteral("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord"), values);
        const RecordSet rs = c->execute(QStringLiteral("select * from hemodialysis..tbHemodialysisResultEntry where idnum = ? and requestnum = ?"),
                                        {QStringLiteral("261003"), QStringLiteral("NR-26-0501")});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.columnCount(), 203);
        // Values must come back unchanged: the trailing blank isn't trimmed, and an empty text is
        // stored as empty and not as null. The loop counts from 0, so index 6 is the empty value
        // of position 7.
        for (int i = 0; i < 203; ++i) {
            QCOMPARE(rs.value(0, i), values.at(i).toString());
            QVERIFY(!rs.isNull(0, i));
        }
        // The record is saved by position, so the first and last column names confirm that the
        // table begins and ends where the caller thinks.
        QCOMPARE(rs.columnNames().constFirst(), QStringLiteral("HospNum"));
        QCOMPARE(rs.columnNames().constLast(), QStringLiteral("PDEvalNurse"));
    }

    void walkInRoundTrip()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // Registers a walk-in with a leap-day birth date and a town given by its number. The
        // procedure answers with the new hospital number, which the steps below use.
        const QString hosp = call(*c, QStringLiteral("PATIENT_DATA..spAddCashPatient"),
                                  {"MACARAEG", "LOURDES", "SY", "2", "F", "02/29/1964", "62", "7 Luna St.", "Malapit", "3106"})
                                 .value(0, 0);
        // The next number after W000104, the last seeded walk-in.
        QCOMPARE(hosp, QStringLiteral("W000105"));
        // The first argument chooses how to search: 0 by the beginning of the last name, 1 by
        // hospital number.
        QCOMPARE(call(*c, QStringLiteral("PATIENT_DATA..spGlobal_WalkIn"), {"0", "MACAR"}).value(0, "HospNum"), hosp);
        QCOMPARE(call(*c, QStringLiteral("PATIENT_DATA..spGlobal_WalkIn"), {"1", hosp}).value(0, "LastName"), QStringLiteral("MACARAEG"));
        QCOMPARE(call(*c, QStringLiteral("PATIENT_DATA..spGlobal_ListWalkIn"), {"0", "MAG"}).RecordCount(), 2);
        QCOMPARE(call(*c, QStringLiteral("PATIENT_DATA..spGlobal_ListWalkIn"), {"0", "SANTOS"}).RecordCount(), 0);   // registered, not walk-in

        RecordSet loaded = call(*c, QStringLiteral("PATIENT_DATA..spGlobal_LoadWalkIn"), {hosp});
        // The date went in as 02/29/1964 and is kept in year-month-day form.
        QCOMPARE(loaded.value(0, "BirthDate"), QStringLiteral("1964-02-29"));
        // The third address line isn't stored as typed: it is the town and province looked up from
        // 3106.
        QCOMPARE(loaded.value(0, "Address3"), QStringLiteral("SAN ISIDRO, NUEVA ECIJA"));

        // An update replaces the record's fields and does not merge them. The birth date is sent
        // empty, so the old one must go. The order of the arguments also differs from the
        // registration: here the age comes before the sex.
        call(*c, QStringLiteral("PATIENT_DATA..spGlobal_UpdateWalkIn"),
             {hosp, "MACARAEG", "LOURDES", "SY", "", "63", "F", "6", "8 Luna St.", "San Roque", "2300"});
        loaded = call(*c, QStringLiteral("PATIENT_DATA..spGlobal_LoadWalkIn"), {hosp});
        // A cleared birth date must be null. An empty text would be a date that later conversions
        // have to cope with. The age typed in by hand, 63, is then all that tells how old the
        // patient is.
        QVERIFY(loaded.isNull(0, "BirthDate"));
        QVERIFY(loaded.isNull(0, "CivilStatusid"));
        QCOMPARE(loaded.value(0, "Age"), QStringLiteral("63"));
        QCOMPARE(loaded.value(0, "Address1"), QStringLiteral("8 Luna St."));
        QCOMPARE(loaded.value(0, "Address3"), QStringLiteral("TARLAC CITY, TARLAC"));

        // The assessment desk's registration lands in the same records.
        const QString cash = call(*c, QStringLiteral("CLINICAL_AREA..spEarCare_Add_CashPatient"),
                                  {"MACARAEG", "PEDRO", "", "", "", "", "/  /", "9", "M", ""})
                                 .value(0, 0);
        const RecordSet found = call(*c, QStringLiteral("CLINICAL_AREA..spEarCare_GetCashPatient"), {"MACARAEG", "3"});
        // Type 3 searches the walk-ins, and the one registered through the other procedure is
        // found too. With equal last names, LOURDES comes before PEDRO, so the new patient is row
        // 1.
        QCOMPARE(found.RecordCount(), 2);
        QCOMPARE(found.value(1, 1), cash);
        // With no middle name, nothing follows the first name, not even a blank.
        QCOMPARE(found.value(1, 2), QStringLiteral("MACARAEG, PEDRO"));
        // A walk-in has no admission, so the column that holds the visit number for an out-patient
        // is empty.
        QCOMPARE(found.value(1, 0), QString());
        QCOMPARE(call(*c, QStringLiteral("PATIENT_DATA..spGlobal_LoadWalkIn"), {cash}).value(0, "Sex"), QStringLiteral("M"));
    }

    // Searches of the other patient windows. The column is a position counted from 0, and its
    // value is checked in the first row; for rows that expect nothing it isn't used.
    void patientLists_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("first");
        // DELA CRUZ has one open admission, 261001, and one that was billed, 260988. This list
        // gives the open one, while the billed list below gives the other.
        QTest::newRow("cash in-patient, open only") << "CLINICAL_AREA..spEarCare_GetCashPatient" << QStringList{"DELA CRUZ", "1"} << 1 << 4 << "261001";
        QTest::newRow("cash out-patient") << "CLINICAL_AREA..spEarCare_GetCashPatient" << QStringList{" BAUTISTA ", "2"} << 1 << 0 << "260501B";
        // The second argument tells whether the third is a visit number (1) or a last name (0).
        QTest::newRow("registered OPD by number") << "BILLING..spGlobal_RegisteredOPD" << QStringList{"0", "1", "260502B"} << 1 << 1 << "AQUINO";
        // Visit 260505B has a billing date, 12/05/2026, so it is closed. It is missing here but
        // found among the billed out-patients below.
        QTest::newRow("registered OPD closed excluded") << "BILLING..spGlobal_RegisteredOPD" << QStringList{"1", "1", "260505B"} << 0 << 0 << "";
        QTest::newRow("registered OPD by name") << "BILLING..spGlobal_RegisteredOPD" << QStringList{"0", "0", "SANTOS"} << 2 << 0 << "260509B";
        QTest::newRow("billed in-patients") << "HEMODIALYSIS..spKidney_SearchPatient" << QStringList{"I", "DELA CRUZ"} << 1 << 1 << "260988";
        QTest::newRow("billed out-patients") << "HEMODIALYSIS..spKidney_SearchPatient" << QStringList{"O", "260505B"} << 1 << 3 << "12/05/2026";
        QTest::newRow("exam lines of a request") << "CLinical_Area..spEarCare_LoadExamEntry" << QStringList{"261008"} << 3 << 5 << "4100.00";
        QTest::newRow("no exam lines") << "CLinical_Area..spEarCare_LoadExamEntry" << QStringList{"261001"} << 0 << 0 << "";
    }
    void patientLists()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, args);
        QFETCH(int, rows);
        QFETCH(int, column);
        QFETCH(QString, first);
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = call(*c, procedure, args);
        QCOMPARE(rs.RecordCount(), rows);
        if (rows)
            QCOMPARE(rs.value(0, column), first);
    }

    void registeredOutpatientColumns()
    {
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = call(*c, QStringLiteral("BILLING..spGlobal_RegisteredOPD"), {"0", "1", "260502B"});
        // Only the first five names are fixed by position; the columns after them are read by
        // name.
        QCOMPARE(rs.columnNames().mid(0, 5), (QStringList{"IdNum", "LastName", "FirstName", "MiddleName", "AdmDate"}));
        QCOMPARE(rs.value(0, "AdmDate"), QStringLiteral("2026-12-18 08:45:00"));
        QCOMPARE(rs.value(0, "Town"), QStringLiteral("TARLAC CITY"));
        // Worked out from the birth date for the day of the visit, as the age table below tests in
        // detail. The billing date is null because the visit is still open.
        QCOMPARE(rs.value(0, "Age"), QStringLiteral("51"));
        QVERIFY(rs.isNull(0, "BillingDate"));
    }

    // The age is whole years at the visit: one less until the birthday has come.
    void registeredOutpatientAge_data()
    {
        // The age is the difference of the years, less one if the month and day of birth come
        // later in the year than those of the visit. Visit 2026-12-18, born 1975-12-19: 2026 -
        // 1975 = 51, less 1 is 50. Born on the 18th or 17th, it stays 51.
        QTest::addColumn<QString>("admitted");
        QTest::addColumn<QVariant>("born");
        QTest::addColumn<QString>("age");
        QTest::newRow("birthday the day after the visit") << "2026-12-18 08:45:00" << QVariant("1975-12-19") << "50";
        QTest::newRow("birthday on the visit day") << "2026-12-18 08:45:00" << QVariant("1975-12-18") << "51";
        QTest::newRow("birthday the day before") << "2026-12-18 08:45:00" << QVariant("1975-12-17") << "51";
        QTest::newRow("born on the visit day") << "2026-12-18 08:45:00" << QVariant("2026-12-18") << "0";
        // The 29th hasn't come on the 28th, so 24 less 1 is 23. A day later it is 24. In 2023,
        // which has no 29 February, the birthday has passed by 1 March: 2023 - 2000 = 23 with
        // nothing taken off.
        QTest::newRow("29 February, visit on the 28th") << "2024-02-28 10:00:00" << QVariant("2000-02-29") << "23";
        QTest::newRow("29 February, visit on the 29th") << "2024-02-29 10:00:00" << QVariant("2000-02-29") << "24";
        QTest::newRow("29 February, visit on 1 March") << "2023-03-01 10:00:00" << QVariant("2000-02-29") << "23";
        // The rule holds for birth dates after the visit as well and doesn't stop at zero. 2026 -
        // 2027 = -1, and 1 June has passed by December. For a visit in January it has not, so one
        // more comes off and the answer is -2.
        QTest::newRow("born after the visit, later in the year") << "2026-12-18 08:45:00" << QVariant("2027-06-01") << "-1";
        QTest::newRow("born after the visit, earlier in the year") << "2026-01-10 08:45:00" << QVariant("2027-06-01") << "-2";
        QTest::newRow("no birth date: the age as stored") << "2026-12-18 08:45:00" << QVariant() << "63";
    }
    void registeredOutpatientAge()
    {
        QFETCH(QString, admitted);
        QFETCH(QVariant, born);
        QFETCH(QString, age);
        TestSandbox sb;
        auto c = sb.connect();
        // Moves the seeded visit to the row's date. The procedure must measure the age at this
        // moment and not at today's date, or the expected ages would drift with the calendar.
        c->execute(QStringLiteral("UPDATE PATIENT_DATA..tboutpatient SET AdmDate = ? WHERE idnum = '260502B'"), {admitted});
        // The stored age is set to 63, which no birth date in the table gives. If 63 appears in a
        // row with a birth date, the stored age was used by mistake.
        c->execute(QStringLiteral("UPDATE PATIENT_DATA..tbPatient SET BirthDate = ?, Age = '63' WHERE HospNum = '100210'"),
                   {born});   // no value: Null
        // By number and by name (the two branches of the procedure).
        QCOMPARE(call(*c, QStringLiteral("BILLING..spGlobal_RegisteredOPD"), {"0", "1", "260502B"}).value(0, "Age"), age);
        // The name may bring more visits than this one, so the row is picked out by its number.
        const RecordSet byName = call(*c, QStringLiteral("BILLING..spGlobal_RegisteredOPD"), {"0", "0", "AQUINO"});
        bool found = false;
        for (qsizetype r = 0; r < byName.RecordCount(); ++r) {
            if (byName.value(r, "IdNum") == QLatin1String("260502B")) {
                QCOMPARE(byName.value(r, "Age"), age);
                found = true;
            }
        }
        // Without this check, a search by name that left the visit out would pass, since the
        // comparison in the loop would not run.
        QVERIFY(found);
    }

    void nursingRequestsAgreeWithThePoll()
    {
        TestSandbox sb;
        auto c = sb.connect();
        RecordSet requests = call(*c, QStringLiteral("Clinical_Area..spEarCare_NurseRequest"));
        // The poll and the list must agree on what counts as waiting, or the desk would announce
        // requests that it can't show.
        QCOMPARE(QString::number(requests.RecordCount()), pending(*c));
        // The checks below read up to column 23, so at least 24 are needed.
        QVERIFY(requests.columnCount() >= 24);
        // Row 2 is the request of admission 261008. Its columns are read by position, and their
        // order has to stay as it is.
        QCOMPARE(requests.value(2, 1), QStringLiteral("261008"));
        QCOMPARE(requests.value(2, 12), QStringLiteral("M"));
        // The birth date comes in year-month-day form, while the date in column 16 is in
        // month/day/year form. Two notations stand side by side in one row.
        QCOMPARE(requests.value(2, 14), QStringLiteral("1959-06-19"));
        QCOMPARE(requests.value(2, 16), QStringLiteral("12/15/2026"));
        // The room is trimmed before use, here and in the query below, as it may be padded with
        // blanks.
        QCOMPARE(requests.value(2, 17).trimmed(), QStringLiteral("801"));
        QCOMPARE(requests.value(2, 18), QStringLiteral("D002"));
        QCOMPARE(requests.value(2, 19), QStringLiteral("DR. CECILIA BELTRAN"));
        QCOMPARE(requests.value(2, 22), QStringLiteral("I"));
        // The request's room is a room with a class.
        QCOMPARE(c->execute(QStringLiteral("select RoomClassID from build_file..tbCoRoom where RoomID = ?"),
                            {requests.value(2, 17).trimmed()}).value(0, 0), QStringLiteral("H"));

        // Column 23 identifies the request for the revoke. It is taken from the list, as a desk
        // would do, and 1001 is the user.
        call(*c, QStringLiteral("RADIOLOGY..spRadio_RevokeNurseRequest"), {requests.value(2, 23), "1001"});
        requests = call(*c, QStringLiteral("Clinical_Area..spEarCare_NurseRequest"));
        QCOMPARE(requests.RecordCount(), 3);
        // A revoked request leaves the list and the count together, and its exam lines are gone as
        // well: 261008 had three of them, as patientLists_data shows.
        QCOMPARE(pending(*c), QStringLiteral("3"));
        QCOMPARE(call(*c, QStringLiteral("CLinical_Area..spEarCare_LoadExamEntry"), {"261008"}).RecordCount(), 0);
    }
};

QTEST_MAIN(tst_sandbox_roundtrip)
#include "tst_sandbox_roundtrip.moc"
