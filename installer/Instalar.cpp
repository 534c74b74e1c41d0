// The installer's actions.
