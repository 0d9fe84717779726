Rem sppurge.sql: deletes the sample database's STATSPACK snapshots from a lower to a higher
Rem snapshot id, run as the STATSPACK user. The ids are taken as numbers only and reach the
Rem statements as bind values; a range without a snapshot is an error and deletes nothing.

SET ECHO OFF
SET VERIFY OFF
SET FEEDBACK OFF
WHENEVER SQLERROR EXIT FAILURE ROLLBACK

PROMPT
PROMPT Specify the Lo Snap Id and Hi Snap Id range to purge
PROMPT ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
ACCEPT losnapid NUMBER PROMPT 'Enter value for losnapid: '
ACCEPT hisnapid NUMBER PROMPT 'Enter value for hisnapid: '

VARIABLE lo NUMBER
VARIABLE hi NUMBER
VARIABLE purged NUMBER
BEGIN
  :lo := &losnapid;
  :hi := &hisnapid;
END;
/

BEGIN
  IF :lo > :hi THEN
    RAISE_APPLICATION_ERROR(-20200, 'The lower snapshot id must not be above the higher one');
  END IF;
  DELETE FROM STATS$SYSSTAT WHERE SNAP_ID BETWEEN :lo AND :hi;
  DELETE FROM STATS$SNAPSHOT WHERE SNAP_ID BETWEEN :lo AND :hi;
  :purged := SQL%ROWCOUNT;
  IF :purged = 0 THEN
    RAISE_APPLICATION_ERROR(-20201, 'No snapshot between ' || :lo || ' and ' || :hi);
  END IF;
  COMMIT;
END;
/

PRINT purged
PROMPT Purge of the snapshots complete
UNDEFINE losnapid hisnapid
