REM Demonstration script: a package, queries, DML and DDL
CREATE OR REPLACE PACKAGE emp_pkg IS
  g_rate CONSTANT NUMBER := 1.05;
  PROCEDURE raise_salary(p_empno IN emp.empno%TYPE, p_pct IN NUMBER DEFAULT 10);
  FUNCTION dept_total(p_deptno NUMBER) RETURN NUMBER;
END emp_pkg;
/
CREATE OR REPLACE PACKAGE BODY emp_pkg IS
  /* Raises one salary and writes an audit row.
     Keeps "quoted" words and 'apostrophes' as they are. */
  PROCEDURE raise_salary(p_empno IN emp.empno%TYPE, p_pct IN NUMBER DEFAULT 10) IS
    CURSOR c_emp IS SELECT empno, sal FROM emp WHERE empno = p_empno FOR UPDATE;
    v_old NUMBER;
  BEGIN
    FOR r IN c_emp LOOP
      v_old := r.sal;
      UPDATE emp SET sal = sal * (1 + p_pct / 100), comm = NVL(comm, 0) WHERE CURRENT OF c_emp;
    END LOOP;
    IF v_old IS NULL THEN
      RAISE_APPLICATION_ERROR(-20001, 'No employee ' || p_empno || q'[ (it's gone)]');
    ELSIF v_old > 5000 THEN
      INSERT INTO audit_log (id, msg, created) VALUES (audit_seq.NEXTVAL, 'Big raise; check -- now', SYSDATE);
    ELSE
      NULL;
    END IF;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      NULL;
    WHEN OTHERS THEN
      ROLLBACK;
      RAISE;
  END raise_salary;

  FUNCTION dept_total(p_deptno NUMBER) RETURN NUMBER IS
    v_total NUMBER := 0;
  BEGIN
    SELECT SUM(sal + NVL(comm, 0)) INTO v_total FROM emp WHERE deptno = p_deptno AND job != 'PRESIDENT';
    WHILE v_total > 100000 LOOP
      v_total := v_total / 2;
    END LOOP;
    RETURN v_total;
  END dept_total;
END emp_pkg;
/
-- Reports
select e.ename "Employee Name", d.dname, case when e.sal >= 3000 then 'High' when e.sal between 1000 and 2999 then 'Mid' else 'Low' end grade
  from emp e left outer join dept d on e.deptno = d.deptno
 where e.hiredate >= date '2020-01-01' and (e.comm is null or e.comm = 0) and e.job <> 'CLERK'
 order by d.dname, e.ename desc;
select d.deptno, count(*) cnt, avg(e.sal) avg_sal from dept d, emp e where d.deptno = e.deptno(+) group by d.deptno having count(*) > 2 order by 2 desc;
select ename from emp where deptno in (select deptno from dept where loc = 'NEW YORK') union select 'none' from dual;
insert into dept (deptno, dname, loc) values (50, 'RESEARCH & DEV', 'Tokyo');
insert into emp_hist select * from emp where hiredate < sysdate - 365;
update emp set sal = sal * 1.1, job = 'Senior "Dev"' where empno in (7369, 7499) and mgr is not null;
delete from audit_log where created < add_months(sysdate, -12);
commit;
CREATE TABLE project (
  id        NUMBER(10) PRIMARY KEY,
  name      VARCHAR2(100) NOT NULL,
  "Start"   DATE DEFAULT SYSDATE,
  budget    NUMBER(12,2) CHECK (budget >= 0)
);
CREATE INDEX project_name_ix ON project (name);
ALTER TABLE project ADD (owner VARCHAR2(30));
CREATE OR REPLACE VIEW v_project AS SELECT id, name, budget FROM project WHERE budget > 0;
DECLARE
  v_count PLS_INTEGER;
BEGIN
  SELECT COUNT(*) INTO v_count FROM project;
  DBMS_OUTPUT.PUT_LINE('Projects: ' || v_count);
END;
/
