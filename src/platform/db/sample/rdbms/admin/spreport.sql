Rem spreport.sql: the STATSPACK report of the sample database between two snapshots taken by
Rem STATSPACK.SNAP, run as the STATSPACK user. Asks for the begin and end snapshot ids and the
Rem report file; the ids are taken as numbers only and reach the queries as bind values.

SET ECHO OFF
SET VERIFY OFF
SET FEEDBACK OFF
SET TRIMSPOOL ON
WHENEVER SQLERROR EXIT FAILURE

PROMPT
PROMPT Specify the Begin and End Snapshot Ids
PROMPT ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
ACCEPT begin_snap NUMBER PROMPT 'Enter value for begin_snap: '
ACCEPT end_snap NUMBER PROMPT 'Enter value for end_snap: '

PROMPT
PROMPT Specify the Report Name
PROMPT ~~~~~~~~~~~~~~~~~~~~~~~
ACCEPT report_name CHAR DEFAULT 'sp_&begin_snap._&end_snap..lst' PROMPT 'Enter value for report_name: '

VARIABLE bid NUMBER
VARIABLE eid NUMBER
VARIABLE ela NUMBER
VARIABLE txn NUMBER
BEGIN
  :bid := &begin_snap;
  :eid := &end_snap;
END;
/

DECLARE
  l_found NUMBER;
BEGIN
  IF :bid >= :eid THEN
    RAISE_APPLICATION_ERROR(-20200, 'The begin snapshot id must be lower than the end snapshot id');
  END IF;
  SELECT COUNT(DISTINCT SNAP_ID) INTO l_found FROM STATS$SNAPSHOT WHERE SNAP_ID IN (:bid, :eid);
  IF l_found < 2 THEN
    RAISE_APPLICATION_ERROR(-20201, 'Snapshot ' || :bid || ' or ' || :eid || ' does not exist');
  END IF;
  SELECT GREATEST(ROUND((E.SNAP_TIME - B.SNAP_TIME) * 86400), 1) INTO :ela
    FROM STATS$SNAPSHOT B, STATS$SNAPSHOT E
   WHERE B.SNAP_ID = :bid AND E.SNAP_ID = :eid;
  SELECT GREATEST(NVL(SUM(E.VALUE - B.VALUE), 0), 1) INTO :txn
    FROM STATS$SYSSTAT B, STATS$SYSSTAT E
   WHERE B.SNAP_ID = :bid AND E.SNAP_ID = :eid AND B.NAME = E.NAME
     AND E.NAME IN ('user commits', 'user rollbacks');
END;
/

SPOOL &report_name
SET LINESIZE 132
SET PAGESIZE 1000

PROMPT STATSPACK report for
PROMPT
PROMPT DataBase
COLUMN DB_NAME HEADING 'DB Name' FORMAT A10
COLUMN INSTANCE_NAME HEADING 'Instance' FORMAT A10
COLUMN VERSION HEADING 'Release' FORMAT A12
COLUMN HOST_NAME HEADING 'Host' FORMAT A20
SELECT D.NAME DB_NAME, D.DBID "DB Id", I.INSTANCE_NAME, I.INSTANCE_NUMBER "Inst Num", I.VERSION, I.HOST_NAME
  FROM V$DATABASE D, V$INSTANCE I;

PROMPT
PROMPT Snapshot
COLUMN SNAP_TIME HEADING 'Snap Time' FORMAT A19
COLUMN UCOMMENT HEADING 'Comment' FORMAT A30
SELECT CASE WHEN SNAP_ID = :bid THEN 'Begin Snap' ELSE 'End Snap' END "Snap", SNAP_ID "Snap Id",
       TO_CHAR(SNAP_TIME, 'YYYY-MM-DD HH24:MI:SS') SNAP_TIME, SNAP_LEVEL "Level", UCOMMENT
  FROM STATS$SNAPSHOT
 WHERE SNAP_ID IN (:bid, :eid)
 ORDER BY SNAP_ID;
SELECT ROUND(:ela / 60, 2) "Elapsed (mins)" FROM DUAL;

PROMPT
PROMPT Load Profile
COLUMN NAME HEADING 'Statistic' FORMAT A40
SELECT E.NAME, E.VALUE - B.VALUE "Total", ROUND((E.VALUE - B.VALUE) / :ela, 2) "Per Second",
       ROUND((E.VALUE - B.VALUE) / :txn, 2) "Per Transaction"
  FROM STATS$SYSSTAT B, STATS$SYSSTAT E
 WHERE B.SNAP_ID = :bid AND E.SNAP_ID = :eid AND B.NAME = E.NAME
   AND E.NAME IN ('redo size', 'session logical reads', 'db block changes', 'physical reads',
                  'user calls', 'parse count (total)', 'execute count', 'sorts (memory)',
                  'logons cumulative', 'user commits', 'user rollbacks')
 ORDER BY E.STATISTIC#;

PROMPT
PROMPT Instance Activity Stats
SELECT E.NAME, E.VALUE - B.VALUE "Total", ROUND((E.VALUE - B.VALUE) / :ela, 2) "per Second",
       ROUND((E.VALUE - B.VALUE) / :txn, 2) "per Trans"
  FROM STATS$SYSSTAT B, STATS$SYSSTAT E
 WHERE B.SNAP_ID = :bid AND E.SNAP_ID = :eid AND B.NAME = E.NAME
 ORDER BY E.NAME;

PROMPT
PROMPT End of Report
SPOOL OFF
UNDEFINE begin_snap end_snap report_name
