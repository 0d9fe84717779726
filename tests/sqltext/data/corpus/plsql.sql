REM PL/SQL units of the tea shop
CREATE OR REPLACE PACKAGE tea_pkg AS
  -- constants
  c_max CONSTANT PLS_INTEGER := 100;
  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  PROCEDURE restock(p_id IN NUMBER, p_qty IN OUT NUMBER);
  FUNCTION price_of(p_id NUMBER, p_when DATE DEFAULT SYSDATE) RETURN NUMBER;
END tea_pkg;
/
CREATE OR REPLACE PACKAGE BODY tea_pkg AS
  PROCEDURE restock(p_id IN NUMBER, p_qty IN OUT NUMBER) IS
    v_name  products.name%TYPE;
    v_row   products%ROWTYPE;
    CURSOR c_lines IS SELECT line_no, quantity FROM order_lines WHERE product_id = p_id;
    rem     NUMBER := 0; -- a variable named like the SQL*Plus command
  BEGIN
    <<outer_loop>>
    FOR r IN c_lines LOOP
      rem := rem + r.quantity ** 2;
      EXIT outer_loop WHEN rem > c_max;
    END LOOP;
    FOR i IN 1..10 LOOP
      NULL;
    END LOOP;
    WHILE p_qty > 0 LOOP
      p_qty := p_qty - -1;
    END LOOP;
    IF p_qty IS NULL THEN
      p_qty := 0;
    ELSIF p_qty < 0 THEN
      RAISE_APPLICATION_ERROR(-20001, 'Negative quantity for ''' || p_id || '''');
    ELSE
      UPDATE stock SET quantity = quantity + p_qty WHERE product_id = p_id;
    END IF;
    SELECT name INTO v_name FROM products WHERE product_id = p_id;
    dbms_output.put_line(q'[Restocked ']' || v_name || q'{' with "}' || p_qty);
    EXECUTE IMMEDIATE 'UPDATE stock SET note = ''done'' WHERE id = :1' USING p_id;
    log_it(p_msg => 'restock', p_level => 2);
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      NULL;
    WHEN OTHERS THEN
      ROLLBACK;
      RAISE;
  END restock;

  FUNCTION price_of(p_id NUMBER, p_when DATE DEFAULT SYSDATE) RETURN NUMBER IS
    v_price NUMBER;
  BEGIN
    SELECT price INTO v_price FROM price_history
     WHERE product_id = p_id AND p_when BETWEEN valid_from AND NVL(valid_to, p_when);
    RETURN CASE WHEN v_price > 10 THEN v_price * 0.9 ELSE v_price END;
  END price_of;
END tea_pkg;
/
CREATE OR REPLACE TRIGGER orders_biu
BEFORE INSERT OR UPDATE ON orders FOR EACH ROW
BEGIN
  IF :new.order_id IS NULL THEN
    :new.order_id := order_seq.NEXTVAL;
  END IF;
  :new.updated := SYSDATE; /* stamp */
END;
/
DECLARE
  v_count NUMBER;
  v_text  VARCHAR2(100) := 'it''s';
BEGIN
  SELECT COUNT(*) INTO v_count FROM emp WHERE ename = 'O''Neil';
  FOR r IN (SELECT e.ename, e.sal FROM emp e WHERE e.deptno = 10 ORDER BY e.sal) LOOP
    dbms_output.put_line(r.ename || ': ' || TO_CHAR(r.sal, '9,999.00'));
  END LOOP;
  CASE v_count WHEN 0 THEN NULL; ELSE v_text := v_text || '!'; END CASE;
  BEGIN
    DELETE FROM tmp WHERE k = v_count;
  EXCEPTION WHEN OTHERS THEN NULL;
  END;
END;
/
begin null; end;
/
create or replace type point_t as object (x number, y number, member function dist return number);
/
