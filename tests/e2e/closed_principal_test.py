#!/usr/bin/env python3
"""What comes for the principal instance's page while its window is closed: the program,
signed in to a test instance that is the principal under index 1 (so closing its window
destroys it; only the first instance's window hides), opens the window again and hands the
new page the route of a navigation link without instance, and the message sent from the
call window, once that page has loaded (tests/support/test_instance_server.py, run as
sign_in_test.py runs it)."""

import harness
from sign_in_test import in_page, second_start, send_from_call_window, show_call_window, signed_in, text_of

TITLE = "Talvo \u2014 %s"


def close(s, wid, title):
    s.request_close(wid)
    s.wait_no_window(title=title)


def a_closed_principal_window_gets_the_route_and_the_message(s):
    instance, port, wid, _ = signed_in(s, principal="autre.invalid", instance_is_principal=True)
    title = TITLE % instance.address

    # A second start with a route for no instance in particular: the principal page's.
    close(s, wid, title)
    second_start(s, "talvo://tasks")
    wid = s.wait_window(title=title)
    s.wait_equal(lambda: in_page(port, "location.hash", server=instance.address), "#tasks",
                 what="the tasks route in the window opened again")

    # The call window's message, sent while the principal window is closed again: the page of
    # the window it opens starts the conversation with it.
    close(s, wid, title)
    call = show_call_window(s, port)
    message = "Relance le dossier Martin"
    send_from_call_window(s, port, call, message)
    wid = s.wait_window(title=title)
    created = s.wait_until(lambda: instance.requests("POST", "/api/conversations"), timeout=30,
                           what="the conversation created by the page of the window opened again")
    assert [e["body"]["title"] for e in created] == [message], created
    s.wait_until(lambda: "Le fil \u00ab\u00a0conv-" in text_of(port, server=instance.address),
                 what="the conversation open in the principal page")


if __name__ == "__main__":
    harness.main(a_closed_principal_window_gets_the_route_and_the_message)
