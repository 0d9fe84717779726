Rem sptrunc.sql: deletes every STATSPACK snapshot of the sample database and the statistics
Rem kept with them, run as the STATSPACK user after one line of input.

SET ECHO OFF
SET VERIFY OFF
SET FEEDBACK OFF
WHENEVER SQLERROR EXIT FAILURE ROLLBACK

PROMPT
PROMPT Warning: every snapshot and the statistics kept with it are deleted.
ACCEPT anykey CHAR PROMPT 'Press <RETURN> to continue, or ^C to cancel: '

BEGIN
  DELETE FROM STATS$SYSSTAT;
  DELETE FROM STATS$SNAPSHOT;
  COMMIT;
END;
/

PROMPT Truncate of the snapshots complete
UNDEFINE anykey
